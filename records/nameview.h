#pragma once

#include "platform/form.h"
#include "records/acupointtable.h"
#include "records/detailpanel.h"

#include <QLineEdit>

namespace records {

// The name query view: type a point's name, press Enter, read its six fields.
class TForm2 : public platform::Form {
    Q_OBJECT
public:
    TForm2();

    void Edit6KeyPress(QChar key);

    QLineEdit* Edit6 = nullptr;
    DetailPanel& panel() { return panel_; }

    static inline const QString kNotFound = QStringLiteral("没有该穴位的相关资料！");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AcupointTable Table1;
    DetailPanel panel_;
};

} // namespace records
