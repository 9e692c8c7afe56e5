#pragma once
// Finding the controls of the workbench's dialogs by their control ids.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

namespace wbtest {

template <class W>
W* Control(QWidget& parent, const char* id) {
    W* w = parent.findChild<W*>(QString::fromLatin1(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

inline void Click(QWidget& parent, const char* id) {
    if (auto* b = Control<QPushButton>(parent, id)) b->click();
}

}  // namespace wbtest
