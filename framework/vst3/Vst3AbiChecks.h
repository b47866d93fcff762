// Compile-time pins of our VST 3 declarations: every interface id in both
// byte orders, and every record's size and offsets on both pointer sizes.
// Included once by the adapter, so every build checks them.
#pragma once

#include <cstddef>

#include "framework/vst3/Vst3Abi.h"

namespace vexil::vst3::checks {

// Accepts uppercase only: a lowercase letter or any other character gives -1. The byte it helps
// form then comes out negative and never matches. Example: 'C' gives 12 and 'F' gives 15.
constexpr int HexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Reads two hex digits per byte, so "DB" gives 13 * 16 + 11 = 219. The byte is compared as
// unsigned char, so bytes above 0x7F match too.
constexpr bool BytesAre(const UidBytes& bytes, const char* hex) {
    for (int i = 0; i < 16; ++i) {
        const int v = HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]);
        if (static_cast<unsigned char>(bytes.b[i]) != v) return false;
    }
    // Rejects a string with more than 32 digits after all 16 bytes have matched.
    return hex[32] == '\0';
}

// The id's bytes outside Windows (its written form) and on Windows.
template <class Interface>
constexpr bool Pinned(const char* other, const char* windows) {
    // Both orders are tested whatever the platform, so a build on one system also checks the bytes
    // the other would use.
    return BytesAre(ToBytes(Interface::kIid, false), other) &&
           BytesAre(ToBytes(Interface::kIid, true), windows);
}

// FUnknown's first eight bytes are zero, so both orders give the same string.
static_assert(Pinned<FUnknown>("0000000000000000C000000000000046",
                               "0000000000000000C000000000000046"));
// The forms differ only in the first 16 digits. 22888DDB reverses to DB8D8822, and each 16-bit
// half of 156E45AE is byte-swapped, giving 6E15AE45; the last 16 digits are identical.
static_assert(Pinned<IPluginBase>("22888DDB156E45AE8358B34808190625",
                                  "DB8D88226E15AE458358B34808190625"));
static_assert(Pinned<IPluginFactory>("7A4D811C52114A1FAED9D2EE0B43BF9F",
                                     "1C814D7A11521F4AAED9D2EE0B43BF9F"));
static_assert(Pinned<IPluginFactory2>("0007B650F24B4C0BA464EDB9F00B2ABB",
                                      "50B607004BF20B4CA464EDB9F00B2ABB"));
static_assert(Pinned<IPluginFactory3>("4555A2ABC1234E579B12291036878931",
                                      "ABA2554523C1574E9B12291036878931"));
static_assert(Pinned<IBStream>("C3BF6EA2309947529B6BF9901EE33E9B",
                               "A26EBFC3993052479B6BF9901EE33E9B"));
static_assert(Pinned<ISizeableStream>("04F9549EE02F4E6E87E86A8747F4E17F",
                                      "9E54F9042FE06E4E87E86A8747F4E17F"));
static_assert(Pinned<IComponent>("E831FF31F2D54301928EBBEE25697802",
                                 "31FF31E8D5F20143928EBBEE25697802"));
// IAudioProcessor starts its own chain from FUnknown, yet its id is pinned in both orders like the
// rest.
static_assert(Pinned<IAudioProcessor>("42043F99B7DA453CA569E79D9AAEC33D",
                                      "993F0442DAB73C45A569E79D9AAEC33D"));
static_assert(Pinned<IProcessContextRequirements>("2A654303EF764E3D95B5FE83730EF6D0",
                                                  "0343652A76EF3D4E95B5FE83730EF6D0"));
static_assert(Pinned<IEditController>("DCD7BBE37742448DA874AACC979C759E",
                                      "E3BBD7DC42778D44A874AACC979C759E"));
static_assert(Pinned<IEditController2>("7F4EFE59F3204967AC27A3AEAFB63038",
                                       "59FE4E7F20F36749AC27A3AEAFB63038"));
static_assert(Pinned<IComponentHandler>("93A0BEA30BD045DB8E890B0CC1E46AC6",
                                        "A3BEA093D00BDB458E890B0CC1E46AC6"));
static_assert(Pinned<IComponentHandler2>("F040B4B3A36045ECABCDC045B4D5A2CC",
                                         "B3B440F060A3EC45ABCDC045B4D5A2CC"));
static_assert(Pinned<IConnectionPoint>("70A4156F6E6E4026989148BFAA60D8D1",
                                       "6F15A4706E6E2640989148BFAA60D8D1"));
static_assert(Pinned<IMessage>("936F033BC6C047DBBB0882F813C1E613",
                               "3B036F93C0C6DB47BB0882F813C1E613"));
static_assert(Pinned<IAttributeList>("1E5F0AEBCC7F4533A254401138AD5EE4",
                                     "EB0A5F1E7FCC3345A254401138AD5EE4"));
static_assert(Pinned<IParameterChanges>("A47796630BB64A56B44384A8466FEB9D",
                                        "639677A4B60B564AB44384A8466FEB9D"));
static_assert(Pinned<IParamValueQueue>("01263A18ED074F6F98C9D3564686F9BA",
                                       "183A260107ED6F4F98C9D3564686F9BA"));
// An id is pinned whether or not its interface declares methods beyond FUnknown's.
static_assert(Pinned<IEventList>("3A2C4214346349FEB2C4F397B9695A44",
                                 "14422C3A6334FE49B2C4F397B9695A44"));
static_assert(Pinned<IUnitInfo>("3D4BD6B5913A4FD2A886E768A5EB92C1",
                                "B5D64B3D3A91D24FA886E768A5EB92C1"));
static_assert(Pinned<IUnitHandler>("4B5147F84654486B8DAB30BA163A3C56",
                                   "F847514B54466B488DAB30BA163A3C56"));
static_assert(Pinned<IProgramListData>("8683B01F7B354F70A2651DEC353AF4FF",
                                       "1FB08386357B704FA2651DEC353AF4FF"));
static_assert(Pinned<IHostApplication>("58E595CCDB2D49698B6AAF8C36A664E5",
                                       "CC95E5582DDB69498B6AAF8C36A664E5"));
static_assert(Pinned<IPlugView>("5BC32507D06049EAA6151B522B755B29",
                                "0725C35B60D0EA49A6151B522B755B29"));
static_assert(Pinned<IPlugFrame>("367FAF01AFA946938D4DA2A0ED0882A3",
                                 "01AF7F36A9AF93468D4DA2A0ED0882A3"));
static_assert(Pinned<IPlugViewContentScaleSupport>("65ED96908AC445258AADEF7A72EA703F",
                                                   "9096ED65C48A25458AADEF7A72EA703F"));
static_assert(Pinned<IRunLoop>("18C3536697764F1A9C5B83857A871389",
                               "6653C31876971A4F9C5B83857A871389"));
static_assert(Pinned<IEventHandler>("561E65C913A0496F813A2C35654D7983",
                                    "C9651E56A0136F49813A2C35654D7983"));
static_assert(Pinned<ITimerHandler>("10BDD94F41424774821FAD8FECA72CA9",
                                    "4FD9BD1042417447821FAD8FECA72CA9"));
// Any change to a kIid in Vst3Abi.h that doesn't match both strings stops the build here.
static_assert(Pinned<IMidiMapping>("DF0FF9F749B74669B63AB7327ADBF5E5",
                                   "F7F90FDFB7496946B63AB7327ADBF5E5"));

// 8-byte pointers select the 64-bit expectations; any other pointer size uses the 32-bit numbers.
constexpr bool k64 = sizeof(void*) == 8;

// char16_t is 2 bytes on every target, unlike wchar_t, which is 4 outside Windows, so String128 is
// 256 bytes.
static_assert(sizeof(TBool) == 1 && sizeof(TChar) == 2 && sizeof(String128) == 256);
// 64 + 256 + 128 = 448 bytes of strings sit before flags, so no padding appears.
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, url) == 64 &&
              offsetof(PFactoryInfo, email) == 320 && offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, cardinality) == 16 &&
              offsetof(PClassInfo, category) == 20 && offsetof(PClassInfo, name) == 52);
// PClassInfo2 must keep PClassInfo's first 116 bytes.
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
              offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248 &&
              offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376);
// Doubling the four UTF-16 strings to 128 bytes each moves classFlags from 116 to 180.
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, name) == 52 &&
              offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, channelCount) == 8 &&
              offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268 &&
              offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12 && offsetof(RoutingInfo, channel) == 8);
// The double gives the record alignment 8 and 4 bytes of padding after maxSamplesPerBlock.
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8 &&
              offsetof(ProcessSetup, maxSamplesPerBlock) == 8 &&
              offsetof(ProcessSetup, sampleRate) == 16);
// silenceFlags at 8 needs 4 padding bytes after numChannels, and both union members must share
// offset 16.
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16 &&
              offsetof(AudioBusBuffers, channelBuffers64) == 16);
// 20 bytes of int32 then seven pointers: 24 + 7 * 8 = 80 with padding, or 20 + 7 * 4 = 48 without.
static_assert(sizeof(ProcessData) == (k64 ? 80 : 48));
static_assert(offsetof(ProcessData, numSamples) == 8 && offsetof(ProcessData, numOutputs) == 16);
// Each pointer offset steps by the pointer size from the first one.
static_assert(offsetof(ProcessData, inputs) == (k64 ? 24 : 20) &&
              offsetof(ProcessData, outputs) == (k64 ? 32 : 24) &&
              offsetof(ProcessData, inputParameterChanges) == (k64 ? 40 : 28) &&
              offsetof(ProcessData, outputParameterChanges) == (k64 ? 48 : 32) &&
              offsetof(ProcessData, inputEvents) == (k64 ? 56 : 36) &&
              offsetof(ProcessData, outputEvents) == (k64 ? 64 : 40) &&
              offsetof(ProcessData, processContext) == (k64 ? 72 : 44));
// 108 bytes of fields round up to 112 for the 8-byte alignment.
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(offsetof(ProcessContext, sampleRate) == 8 &&
              offsetof(ProcessContext, projectTimeSamples) == 16 &&
              offsetof(ProcessContext, systemTime) == 24 &&
              offsetof(ProcessContext, continousTimeSamples) == 32 &&
              offsetof(ProcessContext, projectTimeMusic) == 40 &&
              offsetof(ProcessContext, barPositionMusic) == 48 &&
              offsetof(ProcessContext, cycleStartMusic) == 56 &&
              offsetof(ProcessContext, cycleEndMusic) == 64 &&
              offsetof(ProcessContext, tempo) == 72 &&
              offsetof(ProcessContext, timeSigNumerator) == 80 &&
              offsetof(ProcessContext, timeSigDenominator) == 84 &&
              offsetof(ProcessContext, chord) == 88 &&
              offsetof(ProcessContext, smpteOffsetSubframes) == 92 &&
              offsetof(ProcessContext, frameRate) == 96 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);
// stepCount ends at 776, which is already 8-aligned, so defaultNormalizedValue needs no padding.
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8 &&
              offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
              offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, name) == 8 &&
              offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, name) == 4 &&
              offsetof(ProgramListInfo, programCount) == 260);
// Four int32 edges, 16 bytes, with bottom last at 12.
static_assert(sizeof(ViewRect) == 16 && offsetof(ViewRect, bottom) == 12);
// An interface is one vtable pointer and nothing else.
static_assert(sizeof(IComponent) == sizeof(void*) && sizeof(IPlugView) == sizeof(void*));

}  // namespace vexil::vst3::checks
