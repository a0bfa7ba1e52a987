#pragma once
// Every notice the notice board shows while a NoticeWatch lives, looked at every 20 ms.

#include <QLineEdit>
#include <QStringList>
#include <QTimer>

#include "Msg2Form.h"

namespace testing_support {

struct NoticeWatch {
    NoticeWatch() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (!forms::msg2FormExists() || !forms::msg2Form()->isVisible()) return;
            const QString text = forms::msg2Form()->Text1->text();
            if (!text.isEmpty() && (seen.isEmpty() || seen.back() != text)) seen.append(text);
        });
        timer.start();
    }
    QTimer timer;
    QStringList seen;
};

}  // namespace testing_support
