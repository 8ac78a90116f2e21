#include "shown.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace platform {

namespace {

const char* const kSource = "mzSource"; // ValueLabel declares it
const char* const kTitle = "mzTitle";
constexpr int kItemSource = Qt::UserRole + 100;

} // namespace

void setShownText(QLabel* label, const QString& simplified)
{
    label->setProperty(kSource, simplified);
    label->setText(shown(simplified));
}

void setShownText(QAction* action, const QString& simplified)
{
    action->setProperty(kSource, simplified);
    action->setText(shown(simplified));
}

void setShownTitle(QWidget* window, const QString& simplified)
{
    window->setProperty(kTitle, simplified);
    window->setWindowTitle(shown(simplified));
}

void addShownItem(QComboBox* box, const QString& simplified)
{
    box->addItem(shown(simplified));
    box->setItemData(box->count() - 1, simplified, kItemSource);
}

QString sourceText(const QLabel* label)
{
    const QVariant source = label->property(kSource);
    return source.isValid() ? source.toString() : label->text();
}

ScriptNotifier& scriptNotifier()
{
    static ScriptNotifier n;
    return n;
}

void showIn(Script s)
{
    setScript(s);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* w : QApplication::allWidgets()) {
        if (const QVariant t = w->property(kTitle); t.isValid()) w->setWindowTitle(shown(t.toString()));
        const QVariant source = w->property(kSource);
        if (source.isValid()) {
            if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(shown(source.toString()));
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(shown(source.toString()));
        }
        if (auto* box = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                if (const QVariant item = box->itemData(i, kItemSource); item.isValid())
                    box->setItemText(i, shown(item.toString()));
        for (QAction* a : w->actions())
            if (const QVariant text = a->property(kSource); text.isValid())
                a->setText(shown(text.toString()));
    }
    emit scriptNotifier().changed();
}

} // namespace platform
