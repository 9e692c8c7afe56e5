#pragma once
// The page printing uses: File > Print Setup sets it for the session, and
// Print and Print Preview start from it.

#include <QPageLayout>

#include <optional>

class QPrinter;
class QWidget;

namespace ui {

class UiHost;

class PageSetup {
public:
    /// Gives the printer the session's page: the one Print Setup kept, else
    /// the printer's own paper with 0.75-inch margins.
    void ApplyTo(QPrinter& printer) const;
    /// Print Setup: the page set-up dialog, through the host, showing the
    /// session's page; OK keeps the page it shows. False on Cancel.
    bool Run(UiHost& host, QWidget* owner);
    /// The page Print Setup kept; none before it was confirmed.
    const std::optional<QPageLayout>& Layout() const { return layout_; }

private:
    std::optional<QPageLayout> layout_;
};

}  // namespace ui
