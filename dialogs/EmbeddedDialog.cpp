#include "dialogs/EmbeddedDialog.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>

namespace {

// Enter (or Return) without modifiers that reaches the inner dialog, from
// itself or a part of it that left the key alone, accepts it.
class CEnterAccepts : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        static_cast<QDialog*>(watched)->accept();
        return true;
    }
};

}  // namespace

void EmbedDialog(QDialog& outer, QDialog& inner)
{
    inner.setWindowFlags(Qt::Widget);
    inner.installEventFilter(new CEnterAccepts(&inner));
    QObject::connect(&inner, &QDialog::finished, &outer, &QDialog::done);
}
