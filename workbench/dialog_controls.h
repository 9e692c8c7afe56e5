#pragma once
// The controls of the workbench's own dialogs, named by their control ids
// so that scripts and tests find them.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "platform/ui/ui_host.h"

namespace workbench {

/// Stored text with CR LF line ends, for a multi-line control.
inline QString DisplayText(const std::string& bytes) {
    QString text = ui::FromBytes(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

inline QPushButton* MakeButton(const char* text, const char* id) {
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setObjectName(QString::fromLatin1(id));
    b->setAutoDefault(false);
    return b;
}

inline QCheckBox* MakeCheck(const char* text, const char* id, bool checked) {
    auto* c = new QCheckBox(QString::fromLatin1(text));
    c->setObjectName(QString::fromLatin1(id));
    c->setChecked(checked);
    return c;
}

inline QLineEdit* MakeEdit(const char* id, const QString& text, bool readOnly = false) {
    auto* e = new QLineEdit(text);
    e->setObjectName(QString::fromLatin1(id));
    e->setReadOnly(readOnly);
    // Every such field holds a path or a list of them: show a long one whole.
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 48);
    return e;
}

/// A field that shows a path (ui::SetPathText); ui::PathText gives its bytes.
inline QLineEdit* MakePathEdit(const char* id, const std::string& path, bool readOnly = false) {
    QLineEdit* e = MakeEdit(id, QString(), readOnly);
    ui::SetPathText(e, path);
    return e;
}

/// A label whose mnemonic moves the focus to `buddy`. Without a buddy Qt
/// would show the ampersands themselves: the text loses its mnemonic then.
inline QLabel* MakeLabel(const char* text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(buddy ? QString::fromLatin1(text) : ui::WithoutMnemonics(text));
    if (buddy) l->setBuddy(buddy);
    return l;
}

}  // namespace workbench
