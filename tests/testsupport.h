#pragma once

// Helpers shared by the test suites: fixture tables, typing Chinese text, and
// answering the modal boxes a handler opens.

#include "records/columns.h"
#include "tools/acupointsources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

namespace testsupport {

// One fixture row; columns left out are empty.
inline tools::PointRow row(const QString& name, const QString& meridian = {}, const QString& location = {},
                           const QString& indications = {}, const QString& technique = {},
                           const QString& category = {}, const QString& notes = {})
{
    QStringList fields{name, meridian, location, indications, technique, category, notes};
    while (fields.size() < qsizetype(records::kColumnNames.size()))
        fields << QString();
    return {QStringLiteral("fixture"), 0, fields};
}

// Writes the rows as xwsjk.DB in `dir`.
inline void writeTable(const QString& dir, const std::vector<tools::PointRow>& rows)
{
    tools::writeAcupointDatabase(rows, QDir(dir).filePath(QStringLiteral("xwsjk.DB")));
}

// Types `text` into the focused-or-given widget the way an input method commits it.
inline void commitText(QWidget* widget, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Answers every modal message box that opens while it lives, pressing its
// default button and keeping what it showed.
class ModalAnswerer : public QObject {
public:
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon;
        int openModals; // modal boxes open at that moment, this one included
    };
    ModalAnswerer()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            int open = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++open;
            seen.push_back({box->windowTitle(), box->text(), box->icon(), open});
            if (onBox) onBox(box);
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        });
        timer_.start();
    }
    std::vector<Seen> seen;
    std::function<void(QMessageBox*)> onBox; // runs while the box is open

private:
    QTimer timer_;
};

} // namespace testsupport
