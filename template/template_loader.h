#pragma once

#include <cstdint>
#include <memory>

#include "foundation/astring.h"
#include "foundation/strarray.h"
#include "template/tem_scanner.h"
#include "template/tem_statements.h"

class DsmObjectModel;
class GenerationRun;
class TemplateReach;

/// A loaded template: the main .tem file and everything it imports, as one
/// statement tree.
class VexoTemplate {
public:
    /// Empties the module-name list, then loads the file and its imports from `fs`.
    VexoTemplate(const char* templatePath, os::FileSystem& fs);
    /// The same for a main file held in memory; its imports are read from `fs`.
    VexoTemplate(const TemText& source, os::FileSystem& fs);
    VexoTemplate(const VexoTemplate&) = delete;
    VexoTemplate& operator=(const VexoTemplate&) = delete;
    virtual ~VexoTemplate();

    /// Runs the loaded tree over the model in `run`, the run in progress.
    void Generate(GenerationRun& run, DsmObjectModel* model);

    TemBlockStmt* root = nullptr;  // owned; null when the load failed
    int32_t loadOk = 1;            // 1 when every file loaded without error
    AString path;                  // as passed to the constructor
    /// The files the template was read from: the main file and its imports.
    StrArray files;
    /// The published names the loaded statements can reach.
    std::unique_ptr<TemplateReach> publishedNames;
    /// The run the tree last ran in, which outlives it; null before.
    GenerationRun* generatedIn = nullptr;
};

/// Loads the main file and its imports into one root block: the main file's
/// top-level statements, then the modules of the imported files. Null (and
/// ok 0) when the load failed. `names`, when given, notes every statement of the tree;
/// `read`, when given, receives the path of every file read, as found.
TemBlockStmt* LoadTemplateFile(const char* path, os::FileSystem& fs, int32_t& ok,
                               TemplateReach* names = nullptr, StrArray* read = nullptr);
/// The same with the main file's text in memory.
TemBlockStmt* LoadTemplateText(const TemText& source, os::FileSystem& fs, int32_t& ok,
                               TemplateReach* names = nullptr, StrArray* read = nullptr);
