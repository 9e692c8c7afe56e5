#pragma once
// The six document types of the workbench, registered in this order.

#include <memory>

#include "platform/ui/document.h"

namespace ui {
class Application;
}

namespace workbench {

struct DocTypeRow {
    int resourceId;
    const char* docName;
    const char* newName;
    const char* filterName;
    const char* extension;
    const char* typeId;
    const char* typeName;
    const char* viewKind;
};

extern const DocTypeRow kDocTypes[6];

/// The document and view of one type. The model, template and project
/// documents plug in here; until then a type opens as plain text.
struct DocFactories {
    ui::DocTemplate::DocFactory makeDocument;
    ui::DocTemplate::ViewFactory makeView;
};
DocFactories FactoriesFor(const DocTypeRow& row);

void RegisterDocumentTypes(ui::Application& app);

}  // namespace workbench
