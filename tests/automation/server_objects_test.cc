// The server's classes linked in directly, for what a late-binding client
// cannot reach: typed access, null out-pointers, own-object recognition.

#include <gtest/gtest.h>

#include "automation/class_table.h"
#include "automation/collection.h"
#include "automation/model_classes.h"
#include "platform/com/client.h"

namespace {

using namespace com;
using namespace vexo::automation;

// Creates a server object of class `id` and moves its ownership into `holder`. Dispatch takes its
// own reference and the creation reference is then released, so the returned raw pointer is valid
// only while `holder` lives. The cast goes IDispatch*, then DispatchObject*, then T*, so T must
// derive from DispatchObject.
template <class T>
T* Make(ClassId id, Dispatch& holder) {
    void* p = nullptr;
    EXPECT_EQ(CreateServerObject(id, IID_IDispatch, &p), S_OK);
    holder = Dispatch(static_cast<IDispatch*>(p));
    static_cast<IDispatch*>(p)->Release();
    return static_cast<T*>(static_cast<DispatchObject*>(static_cast<IDispatch*>(p)));
}

TEST(ServerObjects, CollectionRefusesNullOutPointers) {
    Dispatch holder;
    CVexoDsmObjCollection* coll =
        Make<CVexoDsmObjCollection>(ClassId::kVexoDsmObjCollection, holder);
    EXPECT_EQ(coll->Count(nullptr), E_POINTER);
    EXPECT_EQ(coll->Item(1, nullptr), E_POINTER);
    EXPECT_EQ(coll->NewEnum(nullptr), E_POINTER);
    // Own recognizes only the server's objects of its own class: the same object gives nullptr
    // through ModelObject.
    EXPECT_EQ(CVexoDsmObjCollection::Own(holder.get()), coll);
    EXPECT_EQ(ModelObject::Own(holder.get()), nullptr);
}

TEST(ServerObjects, ElementsGiveTypedAccessToTheirFields) {
    std::int32_t before = ModuleLockCount();
    {
        Dispatch holder;
        ModelObject* param = Make<ModelObject>(ClassId::kVexoDsmParameter, holder);
        EXPECT_EQ(ModelObject::Own(holder.get()), param);
        EXPECT_EQ(CVexoDsmObjCollection::Own(holder.get()), nullptr);
        EXPECT_EQ(param->Class(), ClassId::kVexoDsmParameter);
        // Kind, Mapping and DefaultValue keep what a client puts.
        for (const char* name : {"Kind", "Mapping", "DefaultValue"}) {
            // The value goes in through late-bound Put and comes out through the typed field. For
            // example, "Kind" is stored and read back as "vKind".
            EXPECT_EQ(holder.Put(name, std::string("v") + name), S_OK);
            int f = param->FindField(name);
            ASSERT_GE(f, 0) << name;
            EXPECT_EQ(param->Text(f), std::string("v") + name);
        }
        // Field lookup is case-sensitive, and an unknown name gives -1.
        EXPECT_EQ(param->FindField("kind"), -1);
        int chars = param->FindField("Characteristics");
        ASSERT_GE(chars, 0);
        // The Characteristics field holds a reference to a server collection, not text.
        EXPECT_NE(CVexoDsmObjCollection::Own(param->Ref(chars)), nullptr);

        Dispatch errorHolder;
        ModelObject* error = Make<ModelObject>(ClassId::kVexoError, errorHolder);
        // A field that was never put reads as empty text.
        EXPECT_EQ(error->Text(error->FindField("ErrorSeverity")), "");
        EXPECT_GT(ModuleLockCount(), before);
    }
    // Both holders left scope, so every lock taken by the objects was returned.
    EXPECT_EQ(ModuleLockCount(), before);
    // p starts non-null so the last check proves that a failing creation clears the out-pointer.
    void* p = &p;
    EXPECT_EQ(CreateServerObject(ClassId::kVexoEngine, IID_NULL, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}

}  // namespace
