/*
 * Registers the workbench's six document types with the application, each with a factory for its
 * document and view. RegisterDocumentTypes walks kDocTypes in table order, copies each row into a
 * ui::DocTemplateSpec, and asks FactoriesFor which document and view classes the row's type gets.
 */
#include "workbench/doc_types.h"

#include "platform/ui/application.h"
#include "platform/ui/text_view.h"
#include "workbench/editor_docs.h"
#include "workbench/editor_views.h"
#include "workbench/proj_doc.h"
#include "workbench/proj_view.h"

namespace workbench {

// The row order is the registration order. The view kind and the resource id together decide the
// classes in FactoriesFor.
const DocTypeRow kDocTypes[6] = {
    {3, "DsmFile", "VEXO Object Model", "VEXO Obj Model (*.dsm)", ".dsm", "VEXODSMFile",
     "VEXO DSM File", "CDsmView"},
    {5, "VEXO", "VEXO Template", "VEXO Template (*.tem)", ".tem", "VEXOTemplate", "VEXO Template",
     "CTemView"},
    {4, "VEXO", "VEXO Project", "VEXO Project (*.spj)", ".spj", "VEXOProject", "VEXO Project",
     "CProjView"},
    {6, "XMIFile", "XMI File", "XMI File (*.xmi)", ".xmi", "VEXOXMIFile", "XMI File", "CDsmView"},
    {7, "XDsmFile", "XDSM File", "XDSM File (*.xdsm)", ".xdsm", "VEXOXDSMFile", "XDSM File",
     "CDsmView"},
    {8, "XMLFile", "XML File", "XML File (*.xml)", ".xml", "VEXOXMLFile", "VEXO XML File",
     "CDsmView"},
};

// The first test that matches wins. The view kind is tested before the resource id, so the row {4,
// …, "CProjView"} fails both string tests and reaches the project classes only through resourceId
// == 4.
DocFactories FactoriesFor(const DocTypeRow& row) {
    std::string_view kind = row.viewKind;
    if (kind == "CDsmView")
        return {[] { return std::make_unique<DsmDocument>(); },
                [] { return std::make_unique<DsmView>(); }};
    if (kind == "CTemView")
        return {[] { return std::make_unique<TemDocument>(); },
                [] { return std::make_unique<TemView>(); }};
    if (row.resourceId == 4)
        return {[] { return std::make_unique<CProjDoc>(); },
                [] { return std::make_unique<CProjView>(); }};
    return {[] { return std::make_unique<ui::TextDocument>(); },
            [] { return std::make_unique<ui::TextView>(); }};
}

void RegisterDocumentTypes(ui::Application& app) {
    for (const DocTypeRow& row : kDocTypes) {
        ui::DocTemplateSpec spec{
            row.resourceId, "",         row.docName,  row.newName, row.filterName,
            row.extension,  row.typeId, row.typeName, row.viewKind};
        // Each template owns its own factory lambdas.
        DocFactories f = FactoriesFor(row);
        app.AddDocTemplate(std::make_unique<ui::DocTemplate>(spec, f.makeDocument, f.makeView));
    }
}

}  // namespace workbench
