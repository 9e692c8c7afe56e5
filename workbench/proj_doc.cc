#include "workbench/proj_doc.h"

#include "foundation/engine_vars.h"
#include "platform/file_system.h"
#include "platform/ui/application.h"
#include "workbench/engine_link.h"
#include "workbench/frame_logic.h"
#include "workbench/proj_arch.h"

namespace workbench {

namespace {
int nextProjectNumber = 1;

// The rules' files as the project file at `to` stores them: below its folder,
// relative to it. Relative paths were relative to the file at `from`.
void StorePathsFor(ProjObj& node, const std::string& from, const std::string& to) {
    if (node.TypeId() == kProjTypeGenRule) {
        auto& rule = static_cast<ProjObjGenRule&>(node);
        auto rebase = [&](const AString& stored) {
            return AString(PathForProject(PathFromProject(stored.Text(), from), to).c_str());
        };
        if (rule.modelNode) rule.SetModelPath(rebase(rule.ModelPath()));
        if (rule.templateNode) rule.SetTemplatePath(rebase(rule.TemplatePath()));
    }
    ProjObjIterator it(node.children);
    for (ProjObj* child = it.First(); child; child = it.Next()) StorePathsFor(*child, from, to);
}

}  // namespace

CProjDoc::CProjDoc() : titleText_("ProjFile" + std::to_string(nextProjectNumber++)) {
    // A project without a file yet is saved under a name asked for.
    OnCommandUpdate(ui::kIdFileSave,
                    [this](ui::CommandState& s) { s.enabled = IsModified() || Path().empty(); });
}

std::string CProjDoc::ProjectBytes(ProjObjProject& project, const std::string& path) {
    std::string bytes;
    MfcTextArch arch(bytes, AString(path.c_str()));
    arch.WriteInt(1, "dbVersion");
    project.Serialize(arch, 1);
    return bytes;
}

void CProjDoc::SetTitle(const std::string&) { ui::Document::SetTitle(titleText_); }

bool CProjDoc::OnOpenDocument(const std::string& path) {
    std::string bytes;
    if (const os::FsResult read = WorkbenchFileSystem().ReadFile(path, bytes); !read) {
        App().ReportFileError(path, read.error(), true);
        return false;
    }
    // A document that fails to open is thrown away with its half-read tree.
    ProjectRecordReader reader{std::string_view(bytes), AString(path.c_str())};
    // Later versions open: the records do not depend on it. No writer ever
    // stored a version below 1, so such a file is damaged.
    int version = 0;
    if (!reader.ReadVersion(version)) {
        App().MessageBox(reader.Message(), ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    if (version < 1) {
        App().MessageBox("The project file " + path + " has the unknown version " +
                             std::to_string(version) + ".",
                         ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    const bool whole = reader.ReadTree(project_, version);
    // The words vexob gives for records that do not fit their lengths, in one box.
    std::string text;
    for (const std::string& warning : reader.Warnings())
        text += (text.empty() ? "" : "\r\n") + warning;
    if (whole)
        for (const ProjectRecordReader::UnknownNode& node : reader.UnknownNodes(project_))
            text += (text.empty() ? "" : "\r\n") + reader.UnknownNodeText(node) +
                    " the workbench cannot show it, and keeps it as it is when the project "
                    "is saved.";
    if (!text.empty()) App().MessageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
    if (!whole) {
        if (!reader.Message().empty())
            App().MessageBox(reader.Message(), ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    titleText_ = path;
    evar::SetProjName(path.c_str());
    SetModified(false);
    return true;
}

bool CProjDoc::OnSaveDocument(const std::string& path) {
    StorePathsFor(project_, project_.projectPath.Text(), App().FullPath(path));
    const std::string bytes = ProjectBytes(project_, path);
    const os::FsResult written =
        WorkbenchFileSystem().WriteFile(path, bytes, os::ReadOnlyTarget::kReplace);
    if (!written) {
        App().ReportFileError(path, written.error(), false);
        return false;
    }
    titleText_ = App().FullPath(path);
    evar::SetProjName(titleText_.c_str());
    UpdateAllViews(nullptr);
    return true;
}

}  // namespace workbench
