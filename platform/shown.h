#pragma once

#include "platform/script.h"

#include <QObject>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QWidget;

namespace platform {

// Texts on screen that follow the script: each keeps its simplified source and
// shows it in the script now chosen (see shown()).
void setShownText(QLabel* label, const QString& simplified);
void setShownText(QAction* action, const QString& simplified);
void setShownTitle(QWidget* window, const QString& simplified);
void addShownItem(QComboBox* box, const QString& simplified);
// The simplified source of a label's text: what it was given, whatever it shows.
QString sourceText(const QLabel* label);

// Tells windows with texts of their own making (a text box's contents, a list
// of results) that the script changed.
class ScriptNotifier : public QObject {
    Q_OBJECT
signals:
    void changed();
};
ScriptNotifier& scriptNotifier();

// Chooses the script (setScript) and shows every text now on screen again in it.
void showIn(Script s);

} // namespace platform
