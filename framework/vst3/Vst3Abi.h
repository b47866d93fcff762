// Our declarations of the VST 3 binary interface: scalar types, result codes,
// interface ids, records and the abstract interfaces the adapter implements
// or calls. Records and vtable layouts are pinned in Vst3AbiChecks.h.
//
// Interfaces are abstract classes with pure virtual methods only: one chain
// of single inheritance, no data, no destructor, no overloaded names, so that
// the vtable is exactly the methods in declaration order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32) && !defined(_WIN64)
// Only 32-bit Windows needs an explicit convention here. Every interface method carries this
// macro, so all of them get the __stdcall form the host calls with. On 64-bit Windows and the
// other targets there is one standard convention, so the macro expands to nothing.
#define VST3_API __stdcall
#else
#define VST3_API
#endif

namespace vexil::vst3 {

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using tresult = std::int32_t;
using TBool = std::uint8_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16_t;
using TUID = char[16];
using FIDString = const char8*;
using CString = const char8*;
using String128 = TChar[128];
using ParamID = std::uint32_t;
using ParamValue = double;
using SampleRate = double;
using TQuarterNotes = double;
using TSamples = std::int64_t;
using SpeakerArrangement = std::uint64_t;
using MediaType = std::int32_t;
using BusDirection = std::int32_t;
using BusType = std::int32_t;
using IoMode = std::int32_t;
using UnitID = std::int32_t;
using ProgramListID = std::int32_t;
using AttrID = const char*;

// Result codes: the Windows builds use the COM values, the others small
// positive numbers. Compare with kResultOk, never by sign.
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
// The unsigned literals have the high bit set, so each cast gives a negative int32; for example
// 0x80004002u becomes -2147467262.
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
// Outside Windows only kNoInterface is negative. The other failures are small positive numbers
// just above kResultFalse, so a test such as result >= 0 would accept kInvalidArgument as well as
// kResultFalse.
constexpr tresult kNoInterface = -1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif
// kResultTrue is the same value 0 as kResultOk, so a yes/no method answering true also reads as
// success. kResultFalse, 1, fails an equality test against kResultOk even though it is an answer.
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;

// An id as written (four 32-bit words) and its 16 bytes. The Windows builds
// lay the first two words out as a GUID does; everything else is big-endian.
struct Uid {
    // The four words in the order the id is written, so l1 holds its first eight hex digits and l4
    // its last eight.
    std::uint32_t l1, l2, l3, l4;
};

// char elements match TUID, so these bytes can be compared with memcmp straight against an id the
// host passes.
struct UidBytes {
    char b[16];
};

// Splits each word into bytes by shift and mask. In Windows order the first word is stored low
// byte first, and the second word as two 16-bit halves, each low byte first; otherwise every word
// is big-endian. Example: l1 = 0x11223344 and l2 = 0x55667788 give 44 33 22 11 66 55 88 77 in
// Windows order and 11 22 33 44 55 66 77 88 otherwise.
constexpr UidBytes ToBytes(const Uid& id, bool windowsOrder) {
    // The braces zero all 16 bytes, which a constexpr function needs before C++20, even though
    // every byte is overwritten below.
    UidBytes out{};
    // put stores the byte of v that sits shift bits up at index at. Where char is signed, bytes
    // above 0x7F become negative chars with the same bits, which memcmp compares as raw bytes.
    auto put = [&out](int at, std::uint32_t v, int shift) {
        out.b[at] = static_cast<char>((v >> shift) & 0xFF);
    };
    if (windowsOrder) {
        put(0, id.l1, 0), put(1, id.l1, 8), put(2, id.l1, 16), put(3, id.l1, 24);
        put(4, id.l2, 16), put(5, id.l2, 24), put(6, id.l2, 0), put(7, id.l2, 8);
    } else {
        put(0, id.l1, 24), put(1, id.l1, 16), put(2, id.l1, 8), put(3, id.l1, 0);
        put(4, id.l2, 24), put(5, id.l2, 16), put(6, id.l2, 8), put(7, id.l2, 0);
    }
    // Bytes 8 to 15 are the same in both orders, so two platforms' forms of one id differ only in
    // the first eight bytes.
    put(8, id.l3, 24), put(9, id.l3, 16), put(10, id.l3, 8), put(11, id.l3, 0);
    put(12, id.l4, 24), put(13, id.l4, 16), put(14, id.l4, 8), put(15, id.l4, 0);
    return out;
}

#if defined(_WIN32)
// Picked at compile time for runtime comparisons only; the checks header tests both orders on
// every build.
constexpr bool kWindowsIdOrder = true;
#else
constexpr bool kWindowsIdOrder = false;
#endif

// Being constexpr, this can also produce an id's bytes at compile time, for example to fill a TUID
// constant.
constexpr UidBytes NativeBytes(const Uid& id) {
    return ToBytes(id, kWindowsIdOrder);
}

// True when the 16 bytes at p are the id in this platform's order.
inline bool SameId(const void* p, const Uid& id) {
    // The bytes are rebuilt on each call, sixteen shifts, rather than stored.
    const UidBytes bytes = NativeBytes(id);
    // A null p gives false before memcmp runs. Otherwise exactly 16 bytes are read from p, so p
    // must point at a whole id.
    return p && std::memcmp(p, bytes.b, 16) == 0;
}

// Records. Natural alignment on every target: no packing.
struct PFactoryInfo {
    // The strings are fixed arrays written into the host's record, not pointers. Their 64 + 256 +
    // 128 = 448 bytes put flags at offset 448, for 452 bytes in total.
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};
// A single bit, 1 << 4, so it can be ORed with other flag bits.
constexpr int32 kFactoryUnicode = 16;

// The 16-byte cid puts cardinality at 16, category at 20 and name at 52, for 116 bytes with no
// padding.
struct PClassInfo {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};
// The largest int32 value, the top of cardinality's range.
constexpr int32 kManyInstances = 0x7FFFFFFF;

// Repeats PClassInfo's first 116 bytes exactly, then appends classFlags at 116 and four strings,
// reaching 440 bytes.
struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};

// Same fields as PClassInfo2, but name, vendor, version and sdkVersion are char16 arrays of 128
// bytes each, while category and subCategories stay 8-bit. This moves classFlags to 180 and the
// total to 696.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

// The same small integers mean different things per type: 0 is kAudio, kInput or kMain depending
// on the parameter it fills, so pass the constant whose type matches.
constexpr MediaType kAudio = 0;
constexpr MediaType kEvent = 1;
constexpr BusDirection kInput = 0;
constexpr BusDirection kOutput = 1;
constexpr BusType kMain = 0;
constexpr BusType kAux = 1;
constexpr uint32 kDefaultActive = 1;

// Three int32 and the 256-byte name put busType at 268 and flags at 272, for 276 bytes in total.
struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};

// Three int32 fields, 12 bytes; IComponent::getRoutingInfo takes two of them by reference.
struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// Arrangements are bit masks. kSpeakerEmpty sets none, kSpeakerStereo sets bits 0 and 1, and
// kSpeakerMono sets only bit 19 (524288), so mono is not a subset of stereo.
constexpr SpeakerArrangement kSpeakerEmpty = 0;
constexpr SpeakerArrangement kSpeakerMono = 1u << 19;
constexpr SpeakerArrangement kSpeakerStereo = 3;

// Values for symbolicSampleSize in ProcessSetup and ProcessData and for canProcessSampleSize.
// kSample32 goes with channelBuffers32 in AudioBusBuffers and kSample64 with channelBuffers64.
constexpr int32 kSample32 = 0;
constexpr int32 kSample64 = 1;
// Values for processMode in ProcessSetup and ProcessData.
constexpr int32 kRealtime = 0;
constexpr int32 kPrefetch = 1;
constexpr int32 kOffline = 2;

// The double needs 8-byte alignment, so after three int32 fields 4 padding bytes put sampleRate at
// 16. The record is 24 bytes with alignment 8.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// Four padding bytes follow numChannels so the 8-byte silenceFlags sits at 8. The anonymous union
// gives both pointer views the same storage at offset 16; only the one matching the sample size is
// meaningful.
struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

// Four bytes: two uint8, then an int16 at offset 2. This lets it sit between ProcessContext's
// int32 fields without padding.
struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

// Two uint32, 8 bytes with 4-byte alignment.
struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};

// Four padding bytes after state put the doubles and 64-bit counts from offset 8 on. After
// samplesToNextClock at 104 the record pads from 108 to 112. Several fields are meaningful only
// when state has the matching bit below.
struct ProcessContext {
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

// ProcessContext::state
constexpr uint32 kPlaying = 0x2;
// Each flag is one bit, tested with state & flag; for example, state 0x602 means playing, with
// project time and tempo valid.
constexpr uint32 kCycleActive = 0x4;
constexpr uint32 kProjectTimeMusicValid = 0x200;
constexpr uint32 kTempoValid = 0x400;
constexpr uint32 kBarPositionValid = 0x800;
constexpr uint32 kTimeSigValid = 0x2000;

// IProcessContextRequirements
constexpr uint32 kNeedProjectTimeMusic = 4;
// Bits ORed into getProcessContextRequirements' result; asking for tempo and transport state gives
// 64 | 1024 = 1088.
constexpr uint32 kNeedBarPositionMusic = 8;
constexpr uint32 kNeedTempo = 64;
constexpr uint32 kNeedTimeSignature = 128;
constexpr uint32 kNeedTransportState = 1024;

// Declared ahead so ProcessData can hold pointers to these interfaces before their classes are
// defined.
class IParameterChanges;
class IEventList;

// Five int32 take 20 bytes. On 64-bit targets 4 padding bytes put the seven pointers at 24, for 80
// bytes; 32-bit targets place them at 20, for 48. inputs and outputs point to numInputs and
// numOutputs consecutive AudioBusBuffers.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// title, shortTitle and units are 256-byte UTF-16 strings at 4, 260 and 516. stepCount at 772
// leaves defaultNormalizedValue 8-aligned at 776 without padding, and unitId and flags close the
// 792-byte record.
struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};
// Distinct bits ORed into ParameterInfo::flags; an automatable list parameter has 1 | 8 = 9.
constexpr int32 kCanAutomate = 1;
constexpr int32 kIsReadOnly = 2;
constexpr int32 kIsList = 8;
constexpr int32 kIsProgramChange = 0x8000;
constexpr int32 kIsBypass = 0x10000;

// Two int32 ids, the 256-byte name at 8 and programListId at 264: 268 bytes.
struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

// id, the 256-byte name at 4 and programCount at 260: 264 bytes.
struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};
// The root unit has id 0; the two markers for no parent and no program list are both -1.
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

// Edges rather than origin and size: a 400 by 300 view at the origin is {0, 0, 400, 300}.
struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

// restartComponent flags
constexpr int32 kParamValuesChanged = 4;
// Bits for IComponentHandler::restartComponent; 4 | 8 = 12 reports both changes in one call.
constexpr int32 kLatencyChanged = 8;

// IBStream::seek modes
constexpr int32 kIBSeekSet = 0;
// pos in IBStream::seek counts from the start, the current position or the end for these three
// values.
constexpr int32 kIBSeekCur = 1;
constexpr int32 kIBSeekEnd = 2;

// Interfaces.
class FUnknown {
  public:
    // Every interface repeats a static kIid of its own, so an incoming id can be matched with
    // SameId against the interface it names.
    static constexpr Uid kIid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};
    // iid is 16 bytes in this platform's order; the interface pointer comes back through obj, and
    // an unknown id is answered with kNoInterface.
    virtual tresult VST3_API queryInterface(const TUID iid, void** obj) = 0;
    // addRef and release adjust the object's reference count and return the new count.
    virtual uint32 VST3_API addRef() = 0;
    virtual uint32 VST3_API release() = 0;
};

// Shared by components and controllers: initialize receives the host's context object, and
// terminate ends that use.
class IPluginBase : public FUnknown {
  public:
    static constexpr Uid kIid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};
    virtual tresult VST3_API initialize(FUnknown* context) = 0;
    virtual tresult VST3_API terminate() = 0;
};

// countClasses sets the range of index for getClassInfo, 0 to count - 1. createInstance takes
// class and interface ids as 16-byte strings and writes the new object to obj.
class IPluginFactory : public FUnknown {
  public:
    static constexpr Uid kIid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};
    virtual tresult VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 VST3_API countClasses() = 0;
    virtual tresult VST3_API getClassInfo(int32 index, PClassInfo* info) = 0;
    virtual tresult VST3_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

// Single inheritance appends getClassInfo2 after createInstance in the vtable, so a pointer to
// this interface also works as an IPluginFactory.
class IPluginFactory2 : public IPluginFactory {
  public:
    static constexpr Uid kIid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};
    virtual tresult VST3_API getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

// One step further down the same chain: getClassInfoUnicode and setHostContext follow
// getClassInfo2.
class IPluginFactory3 : public IPluginFactory2 {
  public:
    static constexpr Uid kIid{0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};
    virtual tresult VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult VST3_API setHostContext(FUnknown* context) = 0;
};

// read and write report the bytes actually moved through their count pointers; seek writes the
// resulting position to result.
class IBStream : public FUnknown {
  public:
    static constexpr Uid kIid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};
    virtual tresult VST3_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult VST3_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult VST3_API seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult VST3_API tell(int64* pos) = 0;
};

// Derives from FUnknown alone, so it is a separate interface reached from a stream through
// queryInterface. The references compile to pointers in the vtable call.
class ISizeableStream : public FUnknown {
  public:
    static constexpr Uid kIid{0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F};
    virtual tresult VST3_API getStreamSize(int64& size) = 0;
    virtual tresult VST3_API setStreamSize(int64 size) = 0;
};

// After FUnknown's three and IPluginBase's two methods come these nine, in this order.
class IComponent : public IPluginBase {
  public:
    static constexpr Uid kIid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
    // Writes 16 bytes into classId, whose TUID parameter decays to a char pointer.
    virtual tresult VST3_API getControllerClassId(TUID classId) = 0;
    virtual tresult VST3_API setIoMode(IoMode mode) = 0;
    // Bus indices for getBusInfo and activateBus run from 0 to getBusCount - 1 for each media type
    // and direction.
    virtual int32 VST3_API getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                        BusInfo& bus) = 0;
    virtual tresult VST3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult VST3_API activateBus(MediaType type, BusDirection dir, int32 index,
                                         TBool state) = 0;
    virtual tresult VST3_API setActive(TBool state) = 0;
    // setState reads the component's state from the stream; getState writes it.
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
};

// Derives from FUnknown rather than IPluginBase, so it starts a separate vtable and is reached
// from a component through queryInterface.
class IAudioProcessor : public FUnknown {
  public:
    static constexpr Uid kIid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
    // numIns and numOuts arrangements, one per bus in index order.
    virtual tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult VST3_API getBusArrangement(BusDirection dir, int32 index,
                                               SpeakerArrangement& arr) = 0;
    // Answers kResultTrue or kResultFalse for kSample32 or kSample64.
    virtual tresult VST3_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 VST3_API getLatencySamples() = 0;
    virtual tresult VST3_API setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult VST3_API setProcessing(TBool state) = 0;
    // One call handles one block of numSamples frames, together with its parameter changes and
    // context.
    virtual tresult VST3_API process(ProcessData& data) = 0;
    virtual uint32 VST3_API getTailSamples() = 0;
};

class IProcessContextRequirements : public FUnknown {
  public:
    static constexpr Uid kIid{0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0};
    virtual uint32 VST3_API getProcessContextRequirements() = 0;
};

// A queue belongs to one parameter; points are (sampleOffset, value) pairs read by index from 0 to
// getPointCount - 1.
class IParamValueQueue : public FUnknown {
  public:
    static constexpr Uid kIid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};
    virtual ParamID VST3_API getParameterId() = 0;
    virtual int32 VST3_API getPointCount() = 0;
    virtual tresult VST3_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult VST3_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

// One queue per changed parameter. addParameterData returns the queue for id and writes its
// position to index.
class IParameterChanges : public FUnknown {
  public:
    static constexpr Uid kIid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};
    virtual int32 VST3_API getParameterCount() = 0;
    virtual IParamValueQueue* VST3_API getParameterData(int32 index) = 0;
    virtual IParamValueQueue* VST3_API addParameterData(const ParamID& id, int32& index) = 0;
};

// Not read (no event buses); declared for its id.
class IEventList : public FUnknown {
  public:
    static constexpr Uid kIid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};
};

class IComponentHandler : public FUnknown {
  public:
    static constexpr Uid kIid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};
    // An edit is bracketed: beginEdit, any number of performEdit calls with normalized values,
    // then endEdit for the same id.
    virtual tresult VST3_API beginEdit(ParamID id) = 0;
    virtual tresult VST3_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult VST3_API endEdit(ParamID id) = 0;
    virtual tresult VST3_API restartComponent(int32 flags) = 0;
};

// Despite the name, this does not derive from IComponentHandler, so it must be reached through
// queryInterface rather than a cast.
class IComponentHandler2 : public FUnknown {
  public:
    static constexpr Uid kIid{0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC};
    virtual tresult VST3_API setDirty(TBool state) = 0;
    virtual tresult VST3_API requestOpenEditor(FIDString name) = 0;
    virtual tresult VST3_API startGroupEdit() = 0;
    virtual tresult VST3_API finishGroupEdit() = 0;
};

class IPlugView;

class IEditController : public IPluginBase {
  public:
    static constexpr Uid kIid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
    virtual tresult VST3_API setComponentState(IBStream* state) = 0;
    virtual tresult VST3_API setStateOfController(IBStream* state) = 0;
    virtual tresult VST3_API getStateOfController(IBStream* state) = 0;
    virtual int32 VST3_API getParameterCount() = 0;
    virtual tresult VST3_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // Writes the display text into a 128-unit UTF-16 buffer.
    virtual tresult VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                   String128 string) = 0;
    virtual tresult VST3_API getParamValueByString(ParamID id, TChar* string,
                                                   ParamValue& valueNormalized) = 0;
    // Normalized values run from 0 to 1; these two convert to and from the parameter's plain
    // range.
    virtual ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue VST3_API getParamNormalized(ParamID id) = 0;
    virtual tresult VST3_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult VST3_API setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* VST3_API createView(FIDString name) = 0;
};

class IEditController2 : public FUnknown {
  public:
    // Only the id is declared, enough to recognise a request for this interface.
    static constexpr Uid kIid{0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038};
};

class IAttributeList : public FUnknown {
  public:
    static constexpr Uid kIid{0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4};
    virtual tresult VST3_API setInt(AttrID id, int64 value) = 0;
    virtual tresult VST3_API getInt(AttrID id, int64& value) = 0;
    virtual tresult VST3_API setFloat(AttrID id, double value) = 0;
    virtual tresult VST3_API getFloat(AttrID id, double& value) = 0;
    virtual tresult VST3_API setString(AttrID id, const TChar* string) = 0;
    // sizeInBytes counts bytes, not characters, so a String128 buffer passes 256.
    virtual tresult VST3_API getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult VST3_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    virtual tresult VST3_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
};

class IMessage : public FUnknown {
  public:
    static constexpr Uid kIid{0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613};
    virtual FIDString VST3_API getMessageID() = 0;
    virtual void VST3_API setMessageID(FIDString id) = 0;
    virtual IAttributeList* VST3_API getAttributes() = 0;
};

class IConnectionPoint : public FUnknown {
  public:
    static constexpr Uid kIid{0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1};
    // connect links two points; notify then carries IMessage objects between them.
    virtual tresult VST3_API connect(IConnectionPoint* other) = 0;
    virtual tresult VST3_API disconnect(IConnectionPoint* other) = 0;
    virtual tresult VST3_API notify(IMessage* message) = 0;
};

class IUnitInfo : public FUnknown {
  public:
    static constexpr Uid kIid{0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1};
    virtual int32 VST3_API getUnitCount() = 0;
    virtual tresult VST3_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 VST3_API getProgramListCount() = 0;
    virtual tresult VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    // Fills a 128-unit UTF-16 name for one program in one list.
    virtual tresult VST3_API getProgramName(ProgramListID listId, int32 programIndex,
                                            String128 name) = 0;
    virtual tresult VST3_API getProgramInfo(ProgramListID listId, int32 programIndex,
                                            CString attributeId, String128 attributeValue) = 0;
    virtual tresult VST3_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult VST3_API getProgramPitchName(ProgramListID listId, int32 programIndex,
                                                 int16 midiPitch, String128 name) = 0;
    virtual UnitID VST3_API getSelectedUnit() = 0;
    virtual tresult VST3_API selectUnit(UnitID unitId) = 0;
    virtual tresult VST3_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex,
                                          int32 channel, UnitID& unitId) = 0;
    // listOrUnitId holds either a program list id or a unit id, as its name says.
    virtual tresult VST3_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                                IBStream* data) = 0;
};

class IUnitHandler : public FUnknown {
  public:
    static constexpr Uid kIid{0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56};
    virtual tresult VST3_API notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult VST3_API notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;
};

class IProgramListData : public FUnknown {
  public:
    static constexpr Uid kIid{0x8683B01F, 0x7B354F70, 0xA2651DEC, 0x353AF4FF};
};

// createInstance takes TUID arrays, which decay to char pointers, so at the binary level it
// matches IPluginFactory::createInstance's FIDString pointers.
class IHostApplication : public FUnknown {
  public:
    static constexpr Uid kIid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};
    virtual tresult VST3_API getName(String128 name) = 0;
    virtual tresult VST3_API createInstance(TUID cid, TUID iid, void** obj) = 0;
};

// Declared ahead so IPlugView::setFrame can take an IPlugFrame pointer.
class IPlugFrame;

// Twelve methods follow FUnknown's three, in this order.
class IPlugView : public FUnknown {
  public:
    static constexpr Uid kIid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};
    virtual tresult VST3_API isPlatformTypeSupported(FIDString type) = 0;
    // parent is the native window for the platform named by type, which the host checks first with
    // isPlatformTypeSupported.
    virtual tresult VST3_API attached(void* parent, FIDString type) = 0;
    virtual tresult VST3_API removed() = 0;
    virtual tresult VST3_API onWheel(float distance) = 0;
    virtual tresult VST3_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult VST3_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult VST3_API getSize(ViewRect* size) = 0;
    virtual tresult VST3_API onSize(ViewRect* newSize) = 0;
    virtual tresult VST3_API onFocus(TBool state) = 0;
    virtual tresult VST3_API setFrame(IPlugFrame* frame) = 0;
    // Answers kResultTrue or kResultFalse; since kResultTrue is 0, compare with it rather than
    // testing for nonzero.
    virtual tresult VST3_API canResize() = 0;
    virtual tresult VST3_API checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown {
  public:
    static constexpr Uid kIid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};
    // resizeView asks the host to resize the frame around view to newSize.
    virtual tresult VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

class IPlugViewContentScaleSupport : public FUnknown {
  public:
    static constexpr Uid kIid{0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F};
    // A factor of 1 means no scaling and 2 means twice the pixels per unit.
    virtual tresult VST3_API setContentScaleFactor(float factor) = 0;
};

// The Linux host's user-interface loop.
class IEventHandler : public FUnknown {
  public:
    static constexpr Uid kIid{0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983};
    // Called from the host's loop when the fd registered with IRunLoop::registerEventHandler is
    // ready.
    virtual void VST3_API onFDIsSet(int fd) = 0;
};

class ITimerHandler : public FUnknown {
  public:
    static constexpr Uid kIid{0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9};
    virtual void VST3_API onTimer() = 0;
};

class IRunLoop : public FUnknown {
  public:
    static constexpr Uid kIid{0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389};
    // A handler is registered with one fd, and a timer calls onTimer every milliseconds; each is
    // removed with its unregister call.
    virtual tresult VST3_API registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual tresult VST3_API unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult VST3_API registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
    virtual tresult VST3_API unregisterTimer(ITimerHandler* handler) = 0;
};

class IMidiMapping : public FUnknown {
  public:
    static constexpr Uid kIid{0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5};
};

}  // namespace vexil::vst3
