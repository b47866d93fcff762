// The interface as hosts meet it: vtable slots of our declarations, the
// factory and class records, buses and their arrangements.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/vst3/Vst3TestHost.h"

using namespace vexil::vst3;
using namespace vst3_test;

namespace {

// The vtable slot a pointer to a virtual member names (the Itanium rule that
// both compilers here follow: one plus the byte offset in the table).
template <class C, class F>
std::size_t SlotOf(F C::*member) {
    // The raw member pointer is a pair: a code word and a this-adjustment. Only the code word
    // matters for the slot. For example, on a 64-bit build, slot 2 has the word 1 + 2*8 = 17, and
    // (17 - 1) / 8 = 2. The result means something only for virtual members.
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adjust;
    } raw;
    // Compilation stops on any ABI whose member pointers are not exactly these two words. Without
    // it, the copy could take bytes that are not the slot word.
    static_assert(sizeof member == sizeof raw);
    // A member pointer cannot be cast to a struct, so its representation is copied byte for byte.
    std::memcpy(&raw, &member, sizeof raw);
    return (raw.ptr - 1) / sizeof(void*);
}

// Keeps the low byte of each UTF-16 unit and stops at the first zero unit or after units. For
// example, u"Ab" gives "Ab", but a non-ASCII unit is cut to one byte, so only ASCII text can
// compare equal to a narrow field.
std::string Narrow(const char16_t* text, std::size_t units) {
    std::string out;
    for (std::size_t i = 0; i < units && text[i]; ++i) out += static_cast<char>(text[i]);
    return out;
}

}  // namespace

// Expected indices count from zero across the whole inheritance chain, so an interface derived
// straight from FUnknown starts at 3, after its three methods. A declaration missing or out of
// order shifts every later slot, and a host would call the wrong function.
TEST(Vst3Abi, VtableSlotsFollowTheInterface) {
    const std::pair<std::size_t, std::size_t> slots[] = {
        {SlotOf(&FUnknown::release), 2},
        {SlotOf(&IPluginBase::terminate), 4},
        {SlotOf(&IPluginFactory::createInstance), 6},
        {SlotOf(&IPluginFactory2::getClassInfo2), 7},
        {SlotOf(&IPluginFactory3::setHostContext), 9},
        {SlotOf(&IBStream::tell), 6},
        {SlotOf(&IComponent::getControllerClassId), 5},
        {SlotOf(&IComponent::activateBus), 10},
        {SlotOf(&IComponent::getState), 13},
        {SlotOf(&IAudioProcessor::setBusArrangements), 3},
        {SlotOf(&IAudioProcessor::setupProcessing), 7},
        {SlotOf(&IAudioProcessor::process), 9},
        {SlotOf(&IAudioProcessor::getTailSamples), 10},
        {SlotOf(&IProcessContextRequirements::getProcessContextRequirements), 3},
        {SlotOf(&IParamValueQueue::addPoint), 6},
        {SlotOf(&IParameterChanges::addParameterData), 5},
        {SlotOf(&IEditController::setComponentState), 5},
        {SlotOf(&IEditController::getStateOfController), 7},
        {SlotOf(&IEditController::getParameterInfo), 9},
        {SlotOf(&IEditController::plainParamToNormalized), 13},
        {SlotOf(&IEditController::setComponentHandler), 16},
        {SlotOf(&IEditController::createView), 17},
        {SlotOf(&IComponentHandler::restartComponent), 6},
        {SlotOf(&IConnectionPoint::notify), 5},
        {SlotOf(&IAttributeList::getBinary), 10},
        {SlotOf(&IMessage::getAttributes), 5},
        {SlotOf(&IUnitInfo::getProgramName), 7},
        {SlotOf(&IUnitInfo::getSelectedUnit), 11},
        {SlotOf(&IUnitInfo::setUnitProgramData), 14},
        {SlotOf(&IHostApplication::createInstance), 4},
        {SlotOf(&IPlugView::attached), 4},
        {SlotOf(&IPlugView::getSize), 9},
        {SlotOf(&IPlugView::setFrame), 12},
        {SlotOf(&IPlugView::checkSizeConstraint), 14},
        {SlotOf(&IPlugFrame::resizeView), 3},
        {SlotOf(&IPlugViewContentScaleSupport::setContentScaleFactor), 3},
        {SlotOf(&IRunLoop::unregisterTimer), 6},
        {SlotOf(&ITimerHandler::onTimer), 3},
    };
    // The entry index in the message locates the failing pair in the table above.
    for (std::size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i)
        EXPECT_EQ(slots[i].first, slots[i].second) << "entry " << i;
}

// Each product is checked in turn: the factory record, the one class in its three record forms,
// refused instance requests, and, outside Windows, the bundle's moduleinfo.json.
TEST(Vst3Module, FactoryAndClassRecords) {
    // The entries pair with Products() by position through k, so this table must keep that order
    // and have one entry per product.
    const char* const subCategories[] = {"Fx|Modulation|Filter|Distortion|Stereo", "Fx|Modulation",
                                         "Fx|Modulation", "Fx|Distortion"};
    int k = 0;
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        IPluginFactory3* f = module.Factory();
        ASSERT_NE(f, nullptr);
        PFactoryInfo info{};
        ASSERT_EQ(f->getFactoryInfo(&info), kResultOk);
        EXPECT_STREQ(info.vendor, "Norvu");
        EXPECT_STREQ(info.url, "https://norvu.com");
        EXPECT_STREQ(info.email, "support@norvu.com");
        EXPECT_EQ(info.flags & kFactoryUnicode, kFactoryUnicode);
        // Each module exposes a single class. Indices 1 and -1 are both out of range and must be
        // refused rather than read.
        ASSERT_EQ(f->countClasses(), 1);
        PClassInfo c1{};
        PClassInfo2 c2{};
        PClassInfoW cw{};
        ASSERT_EQ(f->getClassInfo(0, &c1), kResultOk);
        ASSERT_EQ(f->getClassInfo2(0, &c2), kResultOk);
        ASSERT_EQ(f->getClassInfoUnicode(0, &cw), kResultOk);
        EXPECT_EQ(f->getClassInfo(1, &c1), kInvalidArgument);
        EXPECT_EQ(f->getClassInfo2(-1, &c2), kInvalidArgument);
        // The narrow, extended and wide records must all carry the same 16-byte class id.
        EXPECT_EQ(std::memcmp(c1.cid, c2.cid, 16), 0);
        EXPECT_EQ(std::memcmp(c1.cid, cw.cid, 16), 0);
        EXPECT_STREQ(c1.category, "Audio Module Class");
        EXPECT_EQ(c1.cardinality, kManyInstances);
        // The wide name is narrowed over at most 64 units and must match the narrow name exactly.
        EXPECT_EQ(Narrow(cw.name, 64), c1.name);
        EXPECT_STREQ(c2.subCategories, subCategories[k++]);
        EXPECT_STREQ(c2.sdkVersion, "VST 3.7.14");
        EXPECT_EQ(Narrow(cw.version, 64), c2.version);
        // Only our class and only interfaces it has.
        void* obj = reinterpret_cast<void*>(1);
        const UidBytes component = NativeBytes(IComponent::kIid);
        const UidBytes view = NativeBytes(IPlugView::kIid);
        char other[16] = {};
        // createInstance is refused both for a class id other than the module's and, with the
        // module's own id, for the view interface.
        EXPECT_EQ(f->createInstance(other, component.b, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(f->createInstance(module.ClassId(), view.b, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
#if !defined(_WIN32)
        // The bundle's moduleinfo.json lists the same class (hosts that read
        // it never load the library to list it).
        std::ifstream file(BundlePath(product.file) + "/Contents/Resources/moduleinfo.json");
        ASSERT_TRUE(file.good());
        // Reads the whole file into one string, so each field can be searched as a substring.
        const std::string json((std::istreambuf_iterator<char>(file)), {});
        // Builds 32 uppercase hex digits plus a terminator. Each snprintf writes two digits and a
        // NUL, and the next step overwrites that NUL, so the final step fills cid[30] to cid[32].
        char cid[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(cid + 2 * i, 3, "%02X", static_cast<unsigned char>(c1.cid[i]));
        std::string subs;
        // Turns the bar-separated list into a JSON array body; for example, "Fx|Modulation"
        // becomes "Fx", "Modulation" with each part quoted. After the last part, s moves onto the
        // terminator and the loop ends. An empty list leaves subs empty.
        for (const char* s = c2.subCategories; *s;) {
            const char* bar = std::strchr(s, '|');
            const std::string part = bar ? std::string(s, bar) : std::string(s);
            subs += (subs.empty() ? "\"" : ", \"") + part + "\"";
            s = bar ? bar + 1 : s + part.size();
        }
        // Each field must appear exactly as written here, including the space after the colon. The
        // cardinality is the largest int32 value.
        for (const std::string& field : std::vector<std::string>{
                 "\"Vendor\": \"Norvu\"", "\"URL\": \"https://norvu.com\"",
                 "\"E-Mail\": \"support@norvu.com\"", "\"Unicode\": true",
                 "\"CID\": \"" + std::string(cid) + "\"",
                 "\"Name\": \"" + std::string(c1.name) + "\"",
                 "\"Version\": \"" + std::string(c2.version) + "\"",
                 "\"Category\": \"Audio Module Class\"", "\"SDKVersion\": \"VST 3.7.14\"",
                 "\"Sub Categories\": [" + subs + "]", "\"Cardinality\": 2147483647"})
            EXPECT_NE(json.find(field), std::string::npos) << field << "\n" << json;
#endif
    }
}

// Component, processor and controller are one object, so FUnknown queried through the controller
// is the component's own pointer.
TEST(Vst3Module, OneObjectAnswersEverySide) {
    Module module(BundlePath("quorvex_phaser"));
    Instance instance(module);
    ASSERT_NE(instance.component, nullptr);
    // Every side is the same object; each interface comes back as itself.
    auto* unit = Query<IUnitInfo>(instance.controller);
    auto* context = Query<IProcessContextRequirements>(instance.processor);
    auto* point = Query<IConnectionPoint>(instance.component);
    auto* base = Query<FUnknown>(instance.controller);
    ASSERT_TRUE(unit && context && point && base);
    // The exact set of process-context flags the processor asks for; adding or dropping any flag
    // fails the test.
    EXPECT_EQ(context->getProcessContextRequirements(), 4u | 8u | 64u | 128u | 1024u);
    EXPECT_EQ(base, static_cast<FUnknown*>(instance.component));
    TUID cid{};
    // No separate controller class is named. Instance instead obtains the controller by querying
    // the component.
    EXPECT_NE(instance.component->getControllerClassId(cid), kResultOk);
    // A host joining the two sides both ways round, then parting them.
    auto* controllerPoint = Query<IConnectionPoint>(instance.controller);
    // The host may connect each side to the other and then disconnect both, and every call must
    // succeed. A null peer is refused.
    EXPECT_EQ(point->connect(controllerPoint), kResultOk);
    EXPECT_EQ(controllerPoint->connect(point), kResultOk);
    EXPECT_EQ(point->disconnect(controllerPoint), kResultOk);
    EXPECT_EQ(controllerPoint->disconnect(point), kResultOk);
    EXPECT_EQ(point->connect(nullptr), kInvalidArgument);
    // Gives back the references the five queries took; the Instance destructor releases its own.
    for (FUnknown* i :
         {static_cast<FUnknown*>(unit), static_cast<FUnknown*>(context),
          static_cast<FUnknown*>(point), base, static_cast<FUnknown*>(controllerPoint)})
        i->release();
}

// Each product is checked for bus counts and records, bus activation, which arrangements it
// accepts or refuses, and the sample sizes it can process.
TEST(Vst3Module, BusesAndArrangements) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        Instance instance(module);
        IComponent* c = instance.component;
        IAudioProcessor* p = instance.processor;
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getBusCount(kAudio, kInput), product.sideChain ? 2 : 1);
        EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
        EXPECT_EQ(c->getBusCount(kEvent, kInput), 0);
        BusInfo bus{}, again{};
        ASSERT_EQ(c->getBusInfo(kAudio, kInput, 0, bus), kResultOk);
        // The second record is filled with a non-zero pattern first. memcmp also covers padding
        // and the name array, so the call must write every byte of the record for the two to
        // match.
        std::memset(&again, 0xAB, sizeof again);
        ASSERT_EQ(c->getBusInfo(kAudio, kInput, 0, again), kResultOk);
        EXPECT_EQ(std::memcmp(&bus, &again, sizeof bus), 0) << "the record is filled whole";
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(bus.busType, kMain);
        EXPECT_EQ(bus.flags, kDefaultActive);
        if (product.sideChain) {
            ASSERT_EQ(c->getBusInfo(kAudio, kInput, 1, bus), kResultOk);
            EXPECT_EQ(bus.busType, kAux);
            EXPECT_EQ(bus.channelCount, 2);
            EXPECT_EQ(bus.flags, 0u);
        }
        // There is one output bus, so index 1 does not exist.
        EXPECT_EQ(c->getBusInfo(kAudio, kOutput, 1, bus), kInvalidArgument);
        EXPECT_EQ(c->activateBus(kAudio, kInput, 0, 1), kResultOk);
        // Index 5 is beyond every product's input buses.
        EXPECT_EQ(c->activateBus(kAudio, kInput, 5, 1), kInvalidArgument);

        struct Case {
            std::vector<SpeakerArrangement> in, out;
            bool accepted;
        };
        const SpeakerArrangement st = kSpeakerStereo, mono = kSpeakerMono, surround = 0x3F;
        // These three cases are refused by every product and run before any accepted case, so they
        // compare against the initial arrangement.
        std::vector<Case> cases{
            {{surround}, {surround}, false},
            {{mono}, {st}, false},
            {{st}, {st, st}, false},
        };
        // With a side chain, only two stereo inputs are accepted. Without one, mono-to-mono and
        // stereo-to-stereo are accepted and a second input is refused. After the mono case is
        // accepted, the output is mono until the stereo case changes it. The last refused case
        // must then leave it stereo.
        if (product.sideChain) {
            cases.push_back({{st, st}, {st}, true});
            cases.push_back({{mono, st}, {mono}, false});
            cases.push_back({{st}, {st}, false});
        } else {
            cases.push_back({{mono}, {mono}, true});
            cases.push_back({{st}, {st}, true});
            cases.push_back({{st, st}, {st}, false});
        }
        for (const Case& k : cases) {
            // Reads the current output arrangement before each case, so a refused case is compared
            // against whatever the last accepted case left.
            const SpeakerArrangement before = [&] {
                SpeakerArrangement a = 0;
                p->getBusArrangement(kOutput, 0, a);
                return a;
            }();
            // The call takes non-const pointers, so the case's vectors are copied.
            std::vector<SpeakerArrangement> in = k.in, out = k.out;
            const tresult result =
                p->setBusArrangements(in.data(), static_cast<int32>(in.size()), out.data(),
                                      static_cast<int32>(out.size()));
            SpeakerArrangement now = 0;
            p->getBusArrangement(kOutput, 0, now);
            if (k.accepted) {
                EXPECT_EQ(result, kResultTrue);
                EXPECT_EQ(now, k.out[0]);
                ASSERT_EQ(c->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
                // The bus record follows an accepted arrangement: mono reports 1 channel and
                // stereo reports 2.
                EXPECT_EQ(bus.channelCount, k.out[0] == mono ? 1 : 2);
            } else {
                EXPECT_EQ(result, kResultFalse);
                EXPECT_EQ(now, before) << "a refused arrangement keeps the current one";
            }
        }
        // Both 32- and 64-bit samples are supported, and any other value, such as 7, is refused.
        EXPECT_EQ(p->canProcessSampleSize(kSample32), kResultTrue);
        EXPECT_EQ(p->canProcessSampleSize(kSample64), kResultTrue);
        EXPECT_EQ(p->canProcessSampleSize(7), kResultFalse);
    }
}
