#pragma once
// The document of a project file (.spj): one project tree, read and written
// through the record archive.

#include <string>

#include "platform/ui/document.h"
#include "project/proj_obj.h"

namespace workbench {

class CProjDoc : public ui::Document {
public:
    CProjDoc();

    ProjObjProject& Project() { return project_; }
    /// Always shows "ProjFile" and a number, or the full path once read or written.
    void SetTitle(const std::string& ignored) override;

    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;

    /// The project file's bytes for the tree as it stands.
    static std::string ProjectBytes(ProjObjProject& project, const std::string& path);

private:
    ProjObjProject project_;
    std::string titleText_;
};

}  // namespace workbench
