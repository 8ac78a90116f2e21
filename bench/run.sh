#!/usr/bin/env bash
# Start-up of the program against two yardsticks built the same way: an empty
# Qt program and a Qt program that shows one full-screen label in the title
# face. Wall time, processor time and peak memory from alternating runs;
# instructions to idle from callgrind, which the machine's load does not move.
# Then instructions per event, and the wall charts' open, redraw, pan, zoom
# and layout. Needs a built tree (bash scripts/start.sh or
# scripts/check.sh) and valgrind.
# `bench/run.sh build/bin charts` measures the wall charts only.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/bin}
part=${2:-all}
runs=${RUNS:-21}
export QT_QPA_PLATFORM=offscreen
for p in valgrind; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null
done

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
if [ "$part" = all ]; then
  "$bin/bench-runs" "$runs" "$bin/bench-startup" "$bin/bench-one-label" "$bin/bench-empty-app"
fi

if command -v valgrind >/dev/null; then
  out=$(mktemp -d)
  ir() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'; }
  if [ "$part" = all ]; then
  for p in startup one-label empty-app; do
    valgrind --tool=callgrind --callgrind-out-file="$out/start.$p" "$bin/bench-$p" >/dev/null 2>&1
  done
  a=$(ir "$out/start.startup"); o=$(ir "$out/start.one-label"); e=$(ir "$out/start.empty-app")
  echo "instructions to idle: program $(( a / 1000000 )) M, one-label program $(( o / 1000000 )) M," \
    "empty program $(( e / 1000000 )) M; ratios $(awk -v a="$a" -v o="$o" -v e="$e" 'BEGIN {printf "%.2f and %.2f", a / o, a / e}')"
  for n in 100 200; do
    valgrind --tool=callgrind --callgrind-out-file="$out/cg.$n" \
      --toggle-collect='records::TForm2::Edit6KeyPress(QChar)' "$bin/bench-lookup" "$n" >/dev/null 2>&1
  done
  a=$(ir "$out/cg.100"); b=$(ir "$out/cg.200")
  echo "instructions per Enter lookup (found and not found, mixed): $(( (b - a) / 100 ))"
  for n in 100 200; do
    valgrind --tool=callgrind --callgrind-out-file="$out/tw.$n" \
      --toggle-collect='records::TForm2::Edit6KeyPress(QChar)' "$bin/bench-lookup" "$n" tw >/dev/null 2>&1
  done
  echo "instructions per Enter lookup in 繁體 (the same, fields shown in traditional characters): $(( ($(ir "$out/tw.200") - $(ir "$out/tw.100")) / 100 ))"
  # Moves: 100 more moves (and 10 more presses) between the two runs; presses
  # counted on their own.
  for n in 100 200; do
    valgrind --tool=callgrind --callgrind-out-file="$out/mv.$n" \
      --toggle-collect='atlas::TForm18::Image1MouseMove(int, int)' "$bin/bench-atlas" "$n" >/dev/null 2>&1
    valgrind --tool=callgrind --callgrind-out-file="$out/pr.$n" \
      --toggle-collect='atlas::TForm18::Image1MouseDown(int, int)' "$bin/bench-atlas" "$n" >/dev/null 2>&1
  done
  echo "instructions per pointer move on the atlas (full scan): $(( ($(ir "$out/mv.200") - $(ir "$out/mv.100")) / 100 ))"
  echo "instructions per press on the atlas (reload + scan + mark): $(( ($(ir "$out/pr.200") - $(ir "$out/pr.100")) / 10 ))"
  for n in 100 200; do
    valgrind --tool=callgrind --callgrind-out-file="$out/cp.$n" \
      --toggle-collect='records::PointCompletion::update(QString const&)' "$bin/bench-completion" "$n" >/dev/null 2>&1
  done
  echo "instructions per keystroke with completion (candidates over 406 names, list shown): $(( ($(ir "$out/cp.200") - $(ir "$out/cp.100")) / 100 ))"
  for n in 120 240; do
    valgrind --tool=callgrind --callgrind-out-file="$out/se.$n" \
      --toggle-collect='keystroke(search::SearchView&, QString const&)' "$bin/bench-search" "$n" >/dev/null 2>&1
    valgrind --tool=callgrind --callgrind-out-file="$out/sp.$n" \
      --toggle-collect='paintList(search::SearchView&, QImage&)' "$bin/bench-search" "$n" >/dev/null 2>&1
  done
  echo "instructions per keystroke in the search view (query read against the vocabulary and the treatments, 406 points searched, list, figures, treatment and status updated): $(( ($(ir "$out/se.240") - $(ir "$out/se.120")) / 120 ))"
  echo "instructions to paint the visible result rows after it: $(( ($(ir "$out/sp.240") - $(ir "$out/sp.120")) / 120 ))"
  fi
  # The wall charts, at 2560 x 1600 unless said.
  chart() { # mode rounds-a rounds-b function -> instructions per round
    for n in "$2" "$3"; do
      valgrind --tool=callgrind --callgrind-out-file="$out/ch.$1.$n" --toggle-collect="$4" \
        "$bin/bench-charts" "$1" "$n" ${5:-} >/dev/null 2>&1
    done
    echo $(( ($(ir "$out/ch.$1.$3") - $(ir "$out/ch.$1.$2")) / ($3 - $2) ))
  }
  valgrind --tool=callgrind --callgrind-out-file="$out/ch.open" \
    --toggle-collect='openWindow(std::unique_ptr<charts::ChartView, std::default_delete<charts::ChartView> >&)' \
    "$bin/bench-charts" open >/dev/null 2>&1
  echo "instructions to open the chart window the first time (1920 x 1080, figure 2 drawn): $(ir "$out/ch.open")"
  echo "instructions per redraw of a 2560 x 1600 chart, every layer, nothing kept: $(chart redraw 2 4 'redrawAll(charts::ChartCanvas&, charts::ChartStyle const&)')"
  echo "instructions per pan step (16 px, at 200 %): $(chart pan 40 80 'panStep(charts::ChartCanvas&, QPointF)')"
  step='zoomStep(charts::ChartCanvas&, int)'
  echo "instructions per zoom step and the frame after it, in and out over zooms shown before (their tiles kept): $(chart zoom 8 16 "$step"), at 1920 x 1080: $(chart zoom 8 16 "$step" 1920x1080)"
  echo "instructions per zoom step to a zoom not shown before (the old tiles scaled in; names placed with its first tiles): in $(chart first 2 4 "$step"), out $(chart firstout 2 4 "$step")"
  valgrind --tool=callgrind --callgrind-out-file="$out/ch.sharpen" --toggle-collect='sharpen()' \
    "$bin/bench-charts" zoom 8 >"$out/ch.sharpen.txt" 2>/dev/null
  events=$(awk '/events to sharpen/ {print $1}' "$out/ch.sharpen.txt")
  echo "instructions per event while a zoom comes in sharp (a block of tiles each): $(( $(ir "$out/ch.sharpen") / events ))"
  echo "instructions to lay out the names of the densest figure (胸腹部) at 2560 x 1600: $(chart layout 2 4 'layOutDensest(charts::ChartSources&)')"
  # Made on first use: start-up runs none of the charts' code.
  valgrind --tool=callgrind --callgrind-out-file="$out/st" "$bin/bench-startup" >/dev/null 2>&1
  echo "functions of the wall charts run at start-up: $(callgrind_annotate "$out/st" 2>/dev/null | grep -c 'charts::' || true)"
  rm -rf "$out"
fi
