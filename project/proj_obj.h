#pragma once

// The project tree: a project at the root, subsystems grouping generation
// rules, and the rules with their model and template entries.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/astring.h"
#include "foundation/ptrlist.h"

class ProjObj;
class TextArch;

class ProjObjList : public TPtrList<ProjObj> {};

class ProjObjIterator : public TIterator<ProjObj> {
public:
    explicit ProjObjIterator(const ProjObjList& list) : TIterator<ProjObj>(list) {}
};

/// Type codes of the node classes, as stored in "typeID" records.
enum ProjObjType : int {
    kProjTypeProject = 0,
    kProjTypeSubsystem = 1,
    kProjTypeGenRule = 2,
    kProjTypeDsm = 3,
    kProjTypeTem = 4,
};

/// Deepest nesting a project file may hold (the root counts as level 1).
constexpr int kMaxProjectDepth = 64;

/// Base of every node. A node owns its children and unlinks itself from its
/// parent when destroyed.
class ProjObj {
public:
    ProjObj();
    ProjObj(const ProjObj&) = delete;
    ProjObj& operator=(const ProjObj&) = delete;
    virtual ~ProjObj();

    /// Reads or writes the node's records and, recursively, its children's.
    virtual void Serialize(TextArch& arch, int version);
    /// Writes the node as a child: its "typeID" record, then its records.
    virtual void StoreAsChild(TextArch& arch, int version);
    /// The path of the project file of this tree ("" when never read or written).
    virtual AString ProjectPath();
    virtual int TypeId() = 0;
    virtual int DeferUpward() { return deferUpward; }
    virtual void SetDeferUpward(int flag) { deferUpward = flag; }
    /// Generates every child in order; 0 stops the whole project.
    virtual int Generate();

    AString EffectiveOutDir();
    int32_t EffectiveTraceTem();
    int32_t EffectiveShowSummary();
    int32_t EffectiveShowGenFiles();
    int32_t EffectiveSaveHist();
    int32_t EffectiveEmitUnixEol();

    int ChildCount() const { return children.Count(); }
    /// Moves the node to the end of the new parent's children; null only detaches it.
    void SetParent(ProjObj* newParent);
    /// Levels from the root down to this node (the root is 1).
    int Depth() const;

    AString name;
    AString desc;
    ProjObjList children;
    ProjObj* parent = nullptr;
    AString outDir;
    int32_t deferUpward = 0;
    int32_t traceTem = 0;
    int32_t showSummary = 1;
    int32_t showGenFiles = 1;
    int32_t saveHist = 0;
    int32_t emitUnixEol = 0;

protected:
    /// Takes a child out of this node's children; a rule also forgets it as
    /// its model or template entry.
    virtual void DetachChild(ProjObj* child);
    /// The nearest node, this one first, that does not defer upward (else the root).
    ProjObj* SettingsSource();
    /// Reads a child of an unknown "typeID" whose record started at `offset`.
    void ReadUnknownChild(TextArch& arch, int version, int type, size_t offset);
};

class ProjObjProject : public ProjObj {
public:
    ProjObjProject();
    void Serialize(TextArch& arch, int version) override;
    AString ProjectPath() override { return projectPath; }
    int TypeId() override { return kProjTypeProject; }
    int DeferUpward() override { return 0; }
    void SetDeferUpward(int) override {}

    AString projectPath;
};

class ProjObjSubsystem : public ProjObj {
public:
    ProjObjSubsystem();
    int TypeId() override { return kProjTypeSubsystem; }
};

class ProjObjDsm : public ProjObj {
public:
    ProjObjDsm();
    void Serialize(TextArch&, int) override {}
    int TypeId() override { return kProjTypeDsm; }
};

class ProjObjTem : public ProjObj {
public:
    ProjObjTem();
    void Serialize(TextArch&, int) override {}
    int TypeId() override { return kProjTypeTem; }
};

/// A node whose "typeID" this program does not know (a damaged file, or one
/// from a newer version): read with the records every node has and the
/// records after them up to the next node, never shown or generated, and
/// written back as it was read.
class ProjObjUnknown : public ProjObj {
public:
    ProjObjUnknown(int typeId, size_t at) : offset(at), typeId_(typeId) {}
    int TypeId() override { return typeId_; }
    int Generate() override { return 1; }
    void StoreAsChild(TextArch& arch, int version) override;

    /// Its records as read, its "typeID" record first.
    std::string records;
    /// Where its "typeID" record starts in the data read.
    size_t offset;

private:
    int typeId_;
};

class ProjObjGenRule : public ProjObj {
public:
    ProjObjGenRule();
    void Serialize(TextArch& arch, int version) override;
    int TypeId() override { return kProjTypeGenRule; }
    /// Compiles the rule's model and runs its template into its output
    /// directory; the engine variables it changes are restored on every path.
    int Generate() override;

    AString ModelPath() const;
    AString TemplatePath() const;
    void SetModelPath(const AString& path);
    void SetTemplatePath(const AString& path);

    ProjObjDsm* modelNode = nullptr;
    ProjObjTem* templateNode = nullptr;
    /// How the rule's last Generate went: it ran, and it failed (reported an
    /// error, had a model its checks refused, or stopped the project). Not stored.
    bool ran = false;
    bool failed = false;

protected:
    void DetachChild(ProjObj* child) override;

private:
    int GenerateRule();
};

/// Generates the node as one batch: the file and line counters start at 0,
/// "DoingBatchGen" is "true" and "ShowGenSummary" is `showSummary` during it.
/// When "ShowGenSummary" is still "true" afterwards, reports "<kind>: <name>"
/// with the files and lines written. Both settings are restored at the end
/// ("DoingBatchGen" becomes "false"). Returns what the node's Generate returned.
int GenerateWithSummary(ProjObj& node, bool showSummary);

/// The rules one generation ran, and those of them that reported an error
/// or stopped the project.
struct RuleTally {
    int run = 0;
    int failed = 0;
};

/// GenerateWithSummary that also counts the rules. When a rule failed, the
/// summary is reported as an error that says so (FailedSummaryText).
int GenerateWithSummary(ProjObj& node, bool showSummary, RuleTally& tally);

/// "<kind>: <name>", "Code Generation Failed.", how many rules failed, and
/// the files and lines written.
AString FailedSummaryText(ProjObj& node, int failedRules, int files, int lines);
