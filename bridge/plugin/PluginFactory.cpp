// The module's VST3 factory: the framework's own, with the plug-in compatibility class listed
// after its classes. The framework's entry point is compiled as juceGetPluginFactory; this
// file exports GetPluginFactory in its place.

#include "bridge/plugin/PluginCompatibility.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <atomic>
#include <cstring>
#include <string>

// The factory comes with one reference, which Factory takes over and releases when it is
// destroyed.
extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace ravu::bridge
{
namespace
{
    using namespace Steinberg;

    bool sameId (const TUID a, const TUID b) noexcept
    {
        // The parameters decay to pointers, so the size is taken from the type; sizeof (a) would
        // compare only a pointer's width of the 16 bytes.
        return std::memcmp (a, b, sizeof (TUID)) == 0;
    }

    /** Reference counting and interface look-up of a single-interface object. */
    template <typename Interface, const TUID& iid>
    class Counted : public Interface
    {
    public:
        // release deletes through this class, so the destructor must be virtual for the string of
        // Compatibility and the references held by Factory to be given back.
        virtual ~Counted() = default;

        tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override
        {
            // A successful look-up hands the caller a reference of its own, to be released later;
            // a refused one sets the pointer to null and leaves the count alone.
            if (sameId (wanted, FUnknown_iid) || sameId (wanted, iid))
            {
                addRef();
                *object = static_cast<Interface*> (this);
                return kResultOk;
            }

            *object = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override  { return ++count; }

        uint32 PLUGIN_API release() override
        {
            // The new count is kept in a local because the object is gone after the delete.
            // Testing the decrement's own result also means that just one thread sees 0.
            const uint32 left = --count;
            if (left == 0)
                delete this;
            return left;
        }

    private:
        std::atomic<uint32> count { 1 };
    };

    /** Every class of the module replaces nothing older: a list with the audio module's
        identifier and no old ones. */
    class Compatibility : public Counted<PluginCompatibility, pluginCompatibilityIid>
    {
    public:
        explicit Compatibility (const TUID audioModule)
        {
            static constexpr char digits[] = "0123456789ABCDEF";
            std::string id;
            // Each byte becomes two upper-case digits, high half first: 0x0A and 0xF3 give 0AF3,
            // and the 16 bytes give 32 digits in memory order.
            for (int i = 0; i < 16; ++i)
            {
                id += digits[(uint8 (audioModule[i]) >> 4) & 0xf];
                id += digits[uint8 (audioModule[i]) & 0xf];
            }
            json = "[{\"New\":\"" + id + "\",\"Old\":[]}]";
        }

        tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) override
        {
            int32 written = 0;
            if (stream == nullptr || stream->write (json.data(), int32 (json.size()), &written) != kResultOk)
                return kResultFalse;
            // A stream may accept the write and still take fewer bytes; cut-off JSON counts as a
            // failure.
            return written == int32 (json.size()) ? kResultTrue : kResultFalse;
        }

    private:
        std::string json;
    };

    /** The framework's factory with one class more, at the end. */
    class Factory : public Counted<IPluginFactory3, IPluginFactory3_iid>
    {
    public:
        static inline Factory* current = nullptr;

        explicit Factory (IPluginFactory* framework) : inner (framework)
        {
            // Each successful query adds a reference for the destructor to release. Where the
            // framework lacks an interface its pointer stays null, and the calls that need it
            // answer kNotImplemented.
            inner->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&inner2));
            inner->queryInterface (IPluginFactory3_iid, reinterpret_cast<void**> (&inner3));

            PClassInfo info;
            for (int32 i = 0; i < inner->countClasses(); ++i)
                if (inner->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                    std::memcpy (audioModule, info.cid, sizeof (TUID));

            // Name, vendor and versions as the audio module's; no sub-categories or flags.
            if (inner2 != nullptr)
                for (int32 i = 0; i < inner->countClasses(); ++i)
                    if (inner2->getClassInfo2 (i, &ours) == kResultOk && sameId (ours.cid, audioModule))
                        break;

            // From here the copied entry is turned into the compatibility class's own. The wide
            // and basic forms are made from it, so they have to come after the last change.
            std::memcpy (ours.cid, pluginCompatibilityClassId, sizeof (TUID));
            // strncpy fills the rest of its range with zeros, so nothing of the copied category is
            // left behind the new one.
            std::strncpy (ours.category, pluginCompatibilityCategory, sizeof (ours.category) - 1);
            std::memset (ours.subCategories, 0, sizeof (ours.subCategories));
            ours.classFlags = 0;
            ours.cardinality = PClassInfo::kManyInstances;
            oursWide.fromAscii (ours);
            oursBasic = PClassInfo (ours.cid, ours.cardinality, ours.category, ours.name);
        }

        ~Factory() override
        {
            // Without this the next GetPluginFactory call would add a reference to a deleted
            // object.
            if (current == this)
                current = nullptr;

            for (auto* held : { static_cast<FUnknown*> (inner3), static_cast<FUnknown*> (inner2), static_cast<FUnknown*> (inner) })
                if (held != nullptr)
                    held->release();
        }

        tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override
        {
            // The factory interfaces derive from one another in a single chain, so one pointer
            // serves them all. The base class answers for FUnknown and IPluginFactory3.
            if (sameId (wanted, IPluginFactory_iid) || sameId (wanted, IPluginFactory2_iid))
            {
                addRef();
                *object = static_cast<IPluginFactory3*> (this);
                return kResultOk;
            }

            return Counted::queryInterface (wanted, object);
        }

        tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return inner->getFactoryInfo (info); }

        int32 PLUGIN_API countClasses() override { return inner->countClasses() + 1; }

        tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
        {
            return classInfo (index, info, oursBasic, inner, &IPluginFactory::getClassInfo);
        }

        tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
        {
            return classInfo (index, info, ours, inner2, &IPluginFactory2::getClassInfo2);
        }

        tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
        {
            return classInfo (index, info, oursWide, inner3, &IPluginFactory3::getClassInfoUnicode);
        }

        tresult PLUGIN_API createInstance (FIDString classId, FIDString interfaceId, void** object) override
        {
            if (classId == nullptr || ! sameId (reinterpret_cast<const int8*> (classId), pluginCompatibilityClassId))
                return inner->createInstance (classId, interfaceId, object);

            // The new object starts with one reference. A granted interface makes it two and the
            // release brings it back to one, the caller's; a refused one drops it to zero, which
            // deletes the object and leaves the caller a null pointer.
            auto* compatibility = new Compatibility (audioModule);
            const auto result = compatibility->queryInterface (reinterpret_cast<const int8*> (interfaceId), object);
            compatibility->release();
            return result;
        }

        tresult PLUGIN_API setHostContext (FUnknown* context) override
        {
            return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented;
        }

    private:
        /** The framework's answer for its classes, ours for the last one; the framework's own
            factory reads past its list for an index beyond it. */
        template <typename Info, typename Source>
        tresult classInfo (int32 index, Info* info, const Info& own, Source* source,
                           tresult (PLUGIN_API Source::*get) (int32, Info*))
        {
            // With two framework classes, indexes 0 and 1 go to the framework, 2 is the added
            // class and 3 is refused, in step with countClasses returning 3.
            const int32 frameworkClasses = inner->countClasses();
            if (index < 0 || index > frameworkClasses || info == nullptr)
                return kInvalidArgument;
            if (index < frameworkClasses)
                return source != nullptr ? (source->*get) (index, info) : kNotImplemented;
            *info = own;
            return kResultOk;
        }

        IPluginFactory* inner;
        IPluginFactory2* inner2 = nullptr;
        IPluginFactory3* inner3 = nullptr;
        TUID audioModule {};
        PClassInfo oursBasic;
        PClassInfo2 ours;
        PClassInfoW oursWide;
    };
}
} // namespace ravu::bridge

// Each call hands out a reference of its own, as the framework's does; the factory goes with
// the last one. Hosts ask from one thread.
extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using ravu::bridge::Factory;

    // A new Factory already counts one reference, the caller's, so addRef belongs to the other
    // branch alone; one more here would keep the factory from being deleted. The framework is
    // asked for its factory only when no Factory is alive.
    if (Factory::current == nullptr)
        Factory::current = new Factory (juceGetPluginFactory());
    else
        Factory::current->addRef();

    return Factory::current;
}
