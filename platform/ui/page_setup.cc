#include "platform/ui/page_setup.h"

#include <QPageSetupDialog>
#include <QPrinter>

#include "platform/ui/ui_host.h"

namespace ui {

void PageSetup::ApplyTo(QPrinter& printer) const {
    if (!layout_) {
        printer.setPageMargins(QMarginsF(0.75, 0.75, 0.75, 0.75), QPageLayout::Inch);
        return;
    }
    // One by one: a printer that lacks the paper still takes the orientation
    // and the margins.
    printer.setPageSize(layout_->pageSize());
    printer.setPageOrientation(layout_->orientation());
    printer.setPageMargins(layout_->margins(), layout_->units());
}

bool PageSetup::Run(UiHost& host, QWidget* owner) {
    QPrinter printer;
    ApplyTo(printer);
    QPageSetupDialog dlg(&printer, owner);
    dlg.setObjectName(QStringLiteral("PageSetupDialog"));
    if (host.RunDialog(dlg) != QDialog::Accepted) return false;
    layout_ = printer.pageLayout();
    return true;
}

}  // namespace ui
