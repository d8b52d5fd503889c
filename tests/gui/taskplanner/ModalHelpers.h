#pragma once
// Answers the modal windows a test's action opens, as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace vx::test {

// Runs `act` on the next modal window of class T as soon as it is shown.
template <class T>
void onNextModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Answers every message box with the next button of `answers` (No when they
// run out) for its lifetime, and keeps what each asked.
class MessageBoxAnswerer
{
public:
    explicit MessageBoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == m_last)
                return;
            m_last = box;
            texts << box->text();
            buttons << box->standardButtons();
            const QMessageBox::StandardButton answer = m_answers.isEmpty() ? QMessageBox::No : m_answers.takeFirst();
            if (QAbstractButton *b = box->button(answer))
                b->click();
            else
                box->reject();
        });
        m_timer.start();
    }

    QStringList texts;
    QList<QMessageBox::StandardButtons> buttons;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

} // namespace vx::test
