#pragma once
// The property sheets of project nodes. Each page is built the first time
// it is shown, and only built pages write their values back.

#include <QDialog>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class ProjObj;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;

namespace ui {
class UiHost;
}

namespace workbench {

class PropertyPage;

class ProjPropertySheet : public QDialog {
public:
    /// The sheet for the node: its caption and pages follow the node's kind.
    ProjPropertySheet(ProjObj& node, QTreeWidgetItem* item, ui::UiHost& host);
    ~ProjPropertySheet() override;

    /// True once a page reported a change.
    bool Changed() const { return changed_; }
    QTabWidget* Tabs() const { return tabs_; }
    /// Writes the values of every page built so far.
    void ApplyPages();
    void SetChanged();

private:
    void ShowPage(int index);

    ProjObj& node_;
    QTabWidget* tabs_;
    /// Makes a page; a probe only to measure.
    std::vector<std::function<PropertyPage*(bool probe)>> makers_;
    QSize pageSize_;
    std::vector<PropertyPage*> pages_;  // null until shown
    bool changed_ = false;
    QPushButton* apply_ = nullptr;
};

}  // namespace workbench
