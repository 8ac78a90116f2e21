#pragma once

#include "meridians/catalogue.h"
#include "platform/form.h"
#include "records/acupointtable.h"
#include "records/detailpanel.h"

#include <optional>
#include <vector>

namespace meridians {

// One meridian page: its title, its point names in rows of ten, and five detail
// rows. A click on a name shows that point's fields. One class for all fifteen
// pages, built from the page's catalogue row.
class MeridianPageView : public platform::Form {
    Q_OBJECT
public:
    // Its labels and fields are made at once, or (OnFirstShow) the first time
    // the page is shown or asked for them; the creation handler runs then.
    explicit MeridianPageView(const MeridianPage& page,
                              platform::Contents contents = platform::Contents::Now);

    // Looks `name` up on this view's own handle; found: the five rows show the
    // point, not found: the rows keep what they showed.
    void ShowPoint(const QString& name);
    // The one click handler of every name label.
    void PointNameClick(QLabel* label);
    // Creation handler: shows the page's start point, if it has one.
    void FormCreate();

    // The context menu of a name label: the ways from that point to other views.
    QMenu* createNameMenu(QLabel* label) const;

    // The name whose fields the rows show (the page does not mark it; the
    // rows' tooltips name it); empty before the first point.
    const QString& markedName()
    {
        makeContents();
        return panel_->shownPoint();
    }

    const MeridianPage& page() const { return page_; }
    records::DetailPanel& panel()
    {
        makeContents();
        return *panel_;
    }
    const std::vector<QLabel*>& nameLabels()
    {
        makeContents();
        return names_;
    }
    records::AcupointTable& table() { return Table1; }
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeContents();
    const MeridianPage& page_;
    records::AcupointTable Table1;
    std::vector<QLabel*> names_;
    std::optional<records::DetailPanel> panel_; // with the labels, made once
};

// The face of a page's names: narrowed where the substituted face would not
// fit a name into its label. It measures every name: the build makes this
// choice once (measured.h) and the pages take it from there.
QFont nameFont(const MeridianPage& page);
// A name label's fixed size on its page.
QSize nameLabelSize(const MeridianPage& page, const QString& name);

} // namespace meridians
