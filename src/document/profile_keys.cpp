/*
 * Defines the program's settings as one constant table: where each lies in the profile, its kind,
 * its default and its meaning. The table is built at compile time and indexed by SettingKey, and a
 * static_assert refuses a row out of place, so GetProfileKey needs no search. ColorKey leads from
 * a colour code to a setting through a second table. The last two functions translate pacemaker
 * class names between the profile, which holds a fixed default text, and the screen, which shows
 * the language's own name for it. Nothing here reads or writes the profile itself.
 */
#include "document/profile_keys.h"

#include <array>
#include <cassert>

#include "platform/resources.h"

namespace {

// Builds the row of a numeric setting. It has to stay constexpr, since the table and the check of
// its order are evaluated at compile time. Many defaults are an index into a list of values rather
// than the value itself: the default 2 of \"Bradycardia\" stands for (2 + 6) x 5 = 40 bpm.
constexpr ProfileKey Int(SettingKey key, const char* section, const char* name, int default_value,
                         const char* meaning) {
  // The values meet the fields of ProfileKey by position. If those fields change order, the three
  // helpers and the row of kUserName, which is written out by hand, must follow. A numeric row has
  // a null default text, so default_text may be used as a string only after the kind is known.
  return {key, section, name, SettingKind::kInt, default_value, nullptr, TextDefault::kAsWritten, meaning};
}

// Builds the row of a text setting whose default is used as it is written. The user name cannot
// use this helper: its default comes from a string resource, which takes another TextDefault, so
// its row is spelled out in the table.
constexpr ProfileKey Text(SettingKey key, const char* section, const char* name, const char* default_text,
                          const char* meaning) {
  // The 0 merely fills the numeric default, which means nothing for a text. Numbers with a decimal
  // point are kept as texts too, such as the print margin \"0.4\".
  return {key, section, name, SettingKind::kText, 0, default_text, TextDefault::kAsWritten, meaning};
}

// default_text starts with "~/": the home folder takes the place of the drive root.
constexpr ProfileKey Folder(SettingKey key, const char* section, const char* name, const char* default_text,
                            const char* meaning) {
  // The row keeps the \"~/\" as written and is only marked kUnderHome. Whoever reads default_text
  // directly gets the tilde, not a usable path; \"~/\" alone stands for the home folder itself.
  return {key, section, name, SettingKind::kText, 0, default_text, TextDefault::kUnderHome, meaning};
}

// Section names exactly as profiles hold them. Changing one makes the values stored under the old
// name unreachable, so that its settings fall back to their defaults. Sections named by a single
// row, such as \"Language\" or \"Units\", are written in that row instead of here.
constexpr const char* kAnalyze = "Analyze";
// The doubled backslash is the C++ spelling of a single one: the name in the profile has one
// backslash between its two parts. The same goes for the other names below that are written this
// way.
constexpr const char* kAnalyzeST = "Analyze\\ST";
// Holds which ST curves are shown. The switches of the ST analysis itself, named \"ST Trend ON\"
// with a number, lie under kAnalyzeST.
constexpr const char* kSTTrend = "ST-Trend";
constexpr const char* kECGView = "ECG\\View";
constexpr const char* kResolution = "ECG\\Resolution";
// Three sections bear the word Templates: this one has the spacing on screen, kPrintTemplates has
// the kinds to print, and kTemplates has the page length of the list and the number of VES classes
// kept.
constexpr const char* kECGTemplates = "ECG\\Templates";
constexpr const char* kECGPM = "ECG\\PM";
constexpr const char* kHeartrate = "ECG\\Heartrate";
constexpr const char* kPrintUser = "Print\\User";
// This constant and kPrintTemplates share their names with members of SettingKey. In the table the
// name with K:: is the setting and the bare name is the section; the row of K::kPrintSamples, for
// one, lies in the section kPrintUser, not in this one.
constexpr const char* kPrintSamples = "Print\\Samples";
// Has just the event kind that the example strips show first. Which kinds are printed, and at what
// gain and speed, lies under kPrintSamples.
constexpr const char* kECGSamples = "ECG\\Samples";
// Misspelt since the first release; profiles out there carry it so.
constexpr const char* kFullDisclosure = "Print\\Full_Dislcosure";
constexpr const char* kPrintTemplates = "Print\\Templates";
constexpr const char* kPrintSetup = "Print\\Setup";
// The values are colour numbers. Rows that belong to a colour code also need their place in
// kColorKeys below; the trend curves have no code and are reached by their SettingKey alone.
constexpr const char* kColors = "Colors";
constexpr const char* kDirectories = "Directories";
constexpr const char* kGDT = "GDT";
constexpr const char* kAutoDelete = "Auto Delete";
// The slash is part of the name as profiles hold it and is not one of the backslashes used in the
// names above.
constexpr const char* kIOPort = "I/O-Port";
constexpr const char* kUser = "User";
constexpr const char* kTemplates = "Templates";
constexpr const char* kTape = "Tape";
constexpr const char* kHRV = "HRV";
// The default texts of this section do more than fill a gap: a stored name equal to its default
// marks a class that still bears its standard name, and ShownPacemakerName then shows the
// language's text. Changing a default here would make names already stored under the old one look
// like names typed by a user.
constexpr const char* kPacemaker = "Pacemaker";

using K = SettingKey;

// One row per setting, in the order of SettingKey, because the enum value is the index. A new
// setting needs its enum value and its row at the same place. A row is found in the profile by
// section and name together: \"Pause\" occurs under \"Analyze\", \"Print\\Samples\" and \"Colors\"
// as three separate settings. Names stay as they are even where they mislead, such as \"SVES ON\"
// for the absolute-arrhythmia switch, since existing profiles hold the user's choice under them.
constexpr std::array<ProfileKey, kSettingKeyCount> kProfileKeys = {{
    Int(K::kAnalyzeBradycardia, kAnalyze, "Bradycardia", 2, "bradycardia limit index: (index + 6) x 5 bpm"),
    Int(K::kAnalyzeTachycardia, kAnalyze, "Tachycardia", 2, "tachycardia limit index: (index + 8) x 10 bpm"),
    Int(K::kAnalyzeSVESPrematurity, kAnalyze, "SVES-Prematurity", 1,
        "SVES prematurity index: (index + 3) x 5 percent"),
    Int(K::kAnalyzePauseA, kAnalyze, "PauseA", 99,
        "pause limit index: 1.0 + 0.5 x index seconds; 99 = not set, taken from \"Pause\""),
    Int(K::kAnalyzePause, kAnalyze, "Pause", 99,
        "older pause key (pause index - 2); read only when \"PauseA\" is not set, never saved"),
    Int(K::kAnalyzeArrhyPrematurity, kAnalyze, "Arrhy-Prematurity", 1,
        "RR deviation index of the absolute-arrhythmia detection: (index + 3) x 5 percent"),
    Int(K::kAnalyzeSVAnalysisOn, kAnalyze, "Abs.-Arrhythmia ON", 1,
        "switch of the supraventricular analysis (despite the key's name)"),
    Int(K::kAnalyzeAbsArrhythmiaOn, kAnalyze, "SVES ON", 1,
        "switch of the absolute-arrhythmia detection (despite the key's name)"),
    Int(K::kAnalyzeArrhyDuration, kAnalyze, "Arrhy-Duration", 0,
        "minimum absolute-arrhythmia duration index: 10, 20, 30, 60, 120, 180, 300, 600 s"),

    // Read and saved under "Unit" alike. Older builds saved it under "Beats Per Unit", which nothing
    // read, so the choice was lost at every restart; such a leftover key is left alone.
    Int(K::kSTUnit, kAnalyzeST, "Unit", 0, "ST unit index: (index + 3) x 5"),
    Int(K::kSTLimit0, kAnalyzeST, "Limit 0", 2, "ST episode limit index of ST channel 1: (index + 2) x 5"),
    Int(K::kSTLimit1, kAnalyzeST, "Limit 1", 2, "ST episode limit index of ST channel 2: (index + 2) x 5"),
    Int(K::kSTLimit2, kAnalyzeST, "Limit 2", 2, "ST episode limit index of ST channel 3: (index + 2) x 5"),
    Int(K::kSTTrendOn0, kAnalyzeST, "ST Trend ON 0", 1, "ST analysis switch of ST channel 1"),
    Int(K::kSTTrendOn1, kAnalyzeST, "ST Trend ON 1", 1, "ST analysis switch of ST channel 2"),
    Int(K::kSTTrendOn2, kAnalyzeST, "ST Trend ON 2", 1, "ST analysis switch of ST channel 3"),
    Int(K::kSTWindow, kAnalyzeST, "Window", 30, "ST window value"),
    Int(K::kSTPoint, kAnalyzeST, "ST Point", 5, "ST measuring point index after the J point"),

    Int(K::kSTTrendLevel1, kSTTrend, "Level 1", 1, "show the ST level curve of ST channel 1"),
    Int(K::kSTTrendSlope1, kSTTrend, "Slope 1", 1, "show the ST slope curve of ST channel 1"),
    Int(K::kSTTrendLevel2, kSTTrend, "Level 2", 1, "show the ST level curve of ST channel 2"),
    Int(K::kSTTrendSlope2, kSTTrend, "Slope 2", 1, "show the ST slope curve of ST channel 2"),

    Int(K::kECGViewMode, kECGView, "ViewMode", 0, "view mode of the ECG window"),
    Int(K::kECGViewChannel, kECGView, "Channel", 2, "channel setting of the ECG window"),
    Int(K::kECGViewScrollSpeed, kECGView, "Scroll-Speed", 5, "scroll speed of the ECG window"),

    Int(K::kResECGSpeed, kResolution, "ECG-Speed", 2, "ECG paper speed index: 3, 4, 6.25, 12.5 mm/s"),
    Int(K::kResECGAmplitude, kResolution, "ECG-Amplitude", 2, "ECG gain index: 1.25, 2.5, 2.5, 5 mm/mV"),
    Int(K::kResZoomSpeed, kResolution, "Zoom-Speed", 1, "zoom paper speed index: 12.5, 25, 50 mm/s"),
    Int(K::kResZoomAmplitude, kResolution, "Zoom-Amplitude", 1, "zoom gain index: 5, 10, 20 mm/mV"),
    Int(K::kResSampleSpeed, kResolution, "Sample-Speed", 1, "strip paper speed index: 12.5, 25, 50 mm/s"),
    Int(K::kResSampleAmplitude, kResolution, "Sample-Amplitude", 1, "strip gain index: 2.5, 5, 10 mm/mV"),
    Int(K::kResRealTimeSpeed, kResolution, "RealTime-Speed", 0, "real-time paper speed index: 25, 50 mm/s"),
    Int(K::kResRealTimeAmplitude, kResolution, "RealTime-Amplitude", 1, "real-time gain index: 5, 10 mm/mV"),
    Int(K::kResRRMode, kResolution, "RR-Mode", 1, "RR display mode"),
    Int(K::kResRRModeMin, kResolution, "RR-Mode Min", 1, "RR display mode of the minimum view"),
    Int(K::kResTemplatesSpeed, kResolution, "Templates-Speed", 1,
        "template paper speed index: 12.5, 25, 50, 100 mm/s"),
    Int(K::kResTemplatesAmplitude, kResolution, "Templates-Amplitude", 1,
        "template gain index: 5, 10, 20 mm/mV"),
    Int(K::kResDetailsSpeed, kResolution, "Details-Speed", 1,
        "detail paper speed index: 6.25, 12.5, 25, 50 mm/s"),
    Int(K::kResDetailsAmplitude, kResolution, "Details-Amplitude", 1,
        "detail gain index: 1.25, 2.5, 5, 10 mm/mV"),
    Int(K::kResPatternSpeed, kResolution, "Pattern-Speed", 1,
        "pattern paper speed index: 12.5, 25, 50, 100 mm/s"),
    Int(K::kResPatternAmplitude, kResolution, "Pattern-Amplitude", 1, "pattern gain index: 5, 10, 20 mm/mV"),
    Int(K::kResPMSpeed, kResolution, "PM-Speed", 1, "pacemaker paper speed index: 12.5, 25, 50 mm/s"),
    Int(K::kResPMAmplitude, kResolution, "PM-Amplitude", 1, "pacemaker gain index: 2.5, 5, 10, 20 mm/mV"),

    Int(K::kTemplatesOverviewDistance, kECGTemplates, "Overview-Distance", 2,
        "spacing index of the template overview"),
    Int(K::kTemplatesDetailsDistance, kECGTemplates, "Details-Distance", 1,
        "spacing index of the template details"),
    Int(K::kPMDistance, kECGPM, "Distance", 2, "spacing index of the pacemaker templates"),

    Int(K::kHeartrateTrendAverage, kHeartrate, "Trend-Average", 1,
        "heart-rate averaging index into 4, 8, 16, 60, 120, 300, 600 beats"),
    Int(K::kHeartrateTrendMiddleAverage, kHeartrate, "Trend-Middle-Average", 2,
        "heart-rate trend averaging index into 60, 120, 300, 600 beats"),

    Int(K::kPrintLetter, kPrintUser, "Letter", 1, "print the narrative letter"),
    Int(K::kPrintReport, kPrintUser, "Report", 1, "print the report page"),
    Int(K::kPrintSummary, kPrintUser, "Summary", 1, "print the summary"),
    Int(K::kPrintSamples, kPrintUser, "Samples", 1, "print the example strips"),
    Int(K::kPrintFull, kPrintUser, "Full", 0, "print the full disclosure"),
    Int(K::kPrintMinMaxHR_RR, kPrintUser, "MinMaxHR_RR", 1, "print the heart-rate and RR extremes"),
    Int(K::kPrintMinMaxSinusHR_RR, kPrintUser, "MinMaxSinusHR_RR", 1,
        "print the sinus heart-rate and RR extremes"),
    Int(K::kPrintHREvents, kPrintUser, "HR-Events", 1, "print the heart-rate events"),
    Int(K::kPrintEventChart, kPrintUser, "Event-Chart", 1, "print the event chart"),
    Int(K::kPrintUserSections, kPrintUser, "User-Sections", 1, "print the user sections"),
    Int(K::kPrintSTEpisodes, kPrintUser, "ST-Episodes", 1, "print the ST episodes"),
    Int(K::kPrintSTTrends, kPrintUser, "ST-Trends", 1, "print the ST trends"),
    Int(K::kPrintMarker, kPrintUser, "Marker", 1, "print the markers"),
    Int(K::kPrintTemplates, kPrintUser, "Templates", 1, "print the templates"),
    Int(K::kPrintPMTemplates, kPrintUser, "PM Templates", 1, "print the pacemaker templates"),
    Int(K::kPrintHRV, kPrintUser, "HRV", 1, "print the heart-rate variability"),
    Int(K::kPrintNoGrid, kPrintUser, "NoGrid", 0, "1 prints the strips without the paper grid"),

    Int(K::kSamplesBradycardia, kPrintSamples, "Bradycardia", 1, "print example strips of bradycardia"),
    Int(K::kSamplesTachycardia, kPrintSamples, "Tachycardia", 1, "print example strips of tachycardia"),
    Int(K::kSamplesPause, kPrintSamples, "Pause", 1, "print example strips of pauses"),
    Int(K::kSamplesArrhythmia, kPrintSamples, "Arrhythmia", 1, "print example strips of absolute arrhythmia"),
    Int(K::kSamplesSVES, kPrintSamples, "SVES", 1, "print example strips of SVES"),
    Int(K::kSamplesSVCouplet, kPrintSamples, "SVCouplet", 1, "print example strips of SV couplets"),
    Int(K::kSamplesSVTriplet, kPrintSamples, "SVTriplet", 1, "print example strips of SV triplets"),
    Int(K::kSamplesSVTachycardia, kPrintSamples, "SVTachycardia", 1,
        "print example strips of SV tachycardia"),
    Int(K::kSamplesSVBigeminy, kPrintSamples, "SVBigeminy", 1, "print example strips of SV bigeminy"),
    Int(K::kSamplesSVTrigeminy, kPrintSamples, "SVTrigeminy", 1, "print example strips of SV trigeminy"),
    Int(K::kSamplesVES, kPrintSamples, "VES", 1, "print example strips of VES"),
    Int(K::kSamplesVCouplet, kPrintSamples, "VCouplet", 1, "print example strips of V couplets"),
    Int(K::kSamplesVTriplet, kPrintSamples, "VTriplet", 1, "print example strips of V triplets"),
    Int(K::kSamplesVTachycardia, kPrintSamples, "VTachycardia", 1, "print example strips of V tachycardia"),
    Int(K::kSamplesVBigeminy, kPrintSamples, "VBigeminy", 1, "print example strips of V bigeminy"),
    Int(K::kSamplesVTrigeminy, kPrintSamples, "VTrigeminy", 1, "print example strips of V trigeminy"),
    Int(K::kSamplesRonT, kPrintSamples, "RonT", 1, "print example strips of R-on-T"),
    Int(K::kSamplesAutoAmplitude, kPrintSamples, "Auto_Amplitude", 1, "automatic gain of printed strips"),
    Int(K::kSamplesAmplitude, kPrintSamples, "Amplitude", 1, "gain index of printed strips"),
    Int(K::kSamplesSpeed, kPrintSamples, "Speed", 1, "paper speed index of printed strips"),

    Int(K::kECGSamplesLast, kECGSamples, "Last", 6, "event kind the example strips show first"),

    Int(K::kFullDisclosureAmplitude, kFullDisclosure, "Amplitude", 1, "gain index of the full disclosure"),
    Int(K::kFullDisclosureChannels, kFullDisclosure, "Channels", 2, "channels of the full disclosure"),

    Int(K::kPrintTemplatesNormal, kPrintTemplates, "Normal", 1, "print the normal templates"),
    Int(K::kPrintTemplatesVES, kPrintTemplates, "VES", 1, "print the VES templates"),
    Int(K::kPrintTemplatesSVES, kPrintTemplates, "SVES", 1, "print the SVES templates"),
    Int(K::kPrintTemplatesArtefact, kPrintTemplates, "Artefact", 1, "print the artefact templates"),

    Text(K::kSetupMarginsLeft, kPrintSetup, "MarginsLeft", "0.4", "left print margin"),
    Text(K::kSetupMarginsTop, kPrintSetup, "MarginsTop", "0.5", "top print margin"),
    Int(K::kSetupFontSize, kPrintSetup, "FontSize", 4, "print font size index"),
    Int(K::kSetupShowPrintDlg, kPrintSetup, "ShowPrintDlg", 1, "1 shows the print option sheet first"),

    Int(K::kColorPaceMaker, kColors, "PaceMaker", 5, "colour number of code 0"),
    Int(K::kColorNormal, kColors, "Normal", 14, "colour number of code 1"),
    Int(K::kColorATypical, kColors, "ATypical", 14, "colour number of code 2"),
    Int(K::kColorMarker, kColors, "Marker", 14, "colour number of code 3"),
    Int(K::kColorLeadOff, kColors, "LeadOff", 6, "colour number of code 4"),
    Int(K::kColorArtefakt, kColors, "Artefakt", 10, "colour number of code 5"),
    Int(K::kColorPause, kColors, "Pause", 8, "colour number of code 6"),
    Int(K::kColorBradycardia, kColors, "Bradycardia", 11, "colour number of code 7"),
    Int(K::kColorTachycardia, kColors, "Tachycardia", 5, "colour number of code 8"),
    Int(K::kColorSVES, kColors, "SVES", 3, "colour number of code 9"),
    Int(K::kColorSVCouplet, kColors, "SVCouplet", 3, "colour number of code 10"),
    Int(K::kColorSVTriplet, kColors, "SVTriplet", 3, "colour number of code 11"),
    Int(K::kColorSVTachycardia, kColors, "SVTachycardia", 3, "colour number of code 12"),
    Int(K::kColorSVBigeminy, kColors, "SVBigeminy", 3, "colour number of code 13"),
    Int(K::kColorSVTrigeminy, kColors, "SVTrigeminy", 3, "colour number of code 14"),
    Int(K::kColorVES, kColors, "VES", 7, "colour number of code 15"),
    Int(K::kColorVCouplet, kColors, "VCouplet", 7, "colour number of code 16"),
    Int(K::kColorVTriplet, kColors, "VTriplet", 7, "colour number of code 17"),
    Int(K::kColorVTachycardia, kColors, "VTachycardia", 7, "colour number of code 18"),
    Int(K::kColorVBigeminy, kColors, "VBigeminy", 7, "colour number of code 19"),
    Int(K::kColorVTrigeminy, kColors, "VTrigeminy", 7, "colour number of code 20"),
    Int(K::kColorUser, kColors, "User", 3, "colour number of code 21"),
    Int(K::kColorUndefined, kColors, "Undefined", 14, "colour number of code 22"),
    Int(K::kColorRonT, kColors, "RonT", 7, "colour number of code 23"),
    Int(K::kColorArrhythmia, kColors, "Arrhythmia", 10, "colour number of code 24"),
    Int(K::kColorSTEpisode1, kColors, "ST Episode 1", 3, "colour number of code 25"),
    Int(K::kColorSTEpisode2, kColors, "ST Episode 2", 3, "colour number of code 26"),
    Int(K::kColorSTEpisode3, kColors, "ST Episode 3", 3, "colour number of code 27"),
    Int(K::kColorZeroSet, kColors, "ZeroSet", 5, "colour number of code 28"),
    Int(K::kColorPacedBeats, kColors, "PacedBeats", 8, "colour number of code 29"),
    Int(K::kColorAtrialFibrillation, kColors, "Atrial Fibrillation", 10, "colour number of code 30"),
    Int(K::kColorAtrialFlutter, kColors, "Atrial Flutter", 10, "colour number of code 31"),
    Int(K::kColorBattOff, kColors, "BattOff", 9, "colour number of code 34"),
    Int(K::kColorDebugS, kColors, "DebugS", 7, "colour number of code 38"),

    Int(K::kColorHRTrendMax, kColors, "HRTrendMax", 7, "colour number of the maximum heart-rate trend"),
    Int(K::kColorHRTrendAverage, kColors, "HRTrendAverage", 14, "colour number of the mean heart-rate trend"),
    Int(K::kColorHRTrendMin, kColors, "HRTrendMin", 3, "colour number of the minimum heart-rate trend"),
    Int(K::kColorSTTrendCh1, kColors, "STTrendCh1", 11, "colour number of the ST level trend, channel 1"),
    Int(K::kColorSTTrendCh2, kColors, "STTrendCh2", 6, "colour number of the ST level trend, channel 2"),
    Int(K::kColorSTTrendCh1Slope, kColors, "STTrendCh1Slope", 2,
        "colour number of the ST slope trend, channel 1"),
    Int(K::kColorSTTrendCh2Slope, kColors, "STTrendCh2Slope", 8,
        "colour number of the ST slope trend, channel 2"),

    Folder(K::kDirData, kDirectories, "Data", "~/ZK-470/Data",
           "data directory of the recordings; also the work directory"),
    Folder(K::kDirMain, kDirectories, "Main", "~/ZK-470", "main directory"),
    Folder(K::kDirExport, kDirectories, "Export", "~/", "export directory"),
    Folder(K::kDirExport24H, kDirectories, "Export24H", "~/ZK-490/24HData",
           "directory of the 24-hour exports"),
    Folder(K::kDirGDT, kDirectories, "GDT", "~/", "directory of the GDT exchange files"),
    Folder(K::kDirSDCard, kDirectories, "SDCard", "~/", "path of the recorder's SD card"),

    Int(K::kGDTOn, kGDT, "On", 0, "switch of the GDT link"),
    Int(K::kGDTReadNr, kGDT, "ReadNr", 0, "GDT read number"),
    Int(K::kGDTWriteNr, kGDT, "WriteNr", 0,
        "number of the next GDT file written: advanced per file, 999 followed by 0"),
    Text(K::kGDTZK470Shorty, kGDT, "ZK470 Shorty", "ZK4", "GDT short name of this program"),
    Text(K::kGDTEDVShorty, kGDT, "EDV Shorty", "EDV", "GDT short name of the practice software"),

    Int(K::kAutoDeleteOn, kAutoDelete, "On", 0, "switch of the automatic deletion of the oldest recordings"),
    Int(K::kAutoDeleteFiles, kAutoDelete, "Files", 2,
        "index 0..4: the automatic deletion keeps the newest 5, 10, 20, 50 or 100 recordings"),

    Int(K::kIOPortBaseAdr, kIOPort, "BaseAdr", 768, "port address of the recorder interface card"),
    Int(K::kIOPortMode, kIOPort, "Mode", 0, "recorder interface: 0 USB converter, 1 interface card"),
    Int(K::kIOPortDoAskPatData, kIOPort, "DoAskPatData", 0,
        "1: after a read-out with empty patient fields, offer the patient data sheet"),

    {K::kUserName, kUser, "User", SettingKind::kText, 0, "", TextDefault::kUserNameString,
     "user name; default the text of string 32892"},
    Text(K::kUserOfficeAddress, kUser, "OfficeAddress", "", "office address"),
    Int(K::kUserAnalyzeModus, kUser, "AnalyzeModus", 0,
        "analysis engine mode: 0 built-in, 1 external library, 2 built-in variant"),

    Int(K::kLanguage, "Language", "Language", 0, "language pack"),
    Int(K::kCableSet, "CableSet", "CableSet", 0, "cable set of the recorder connection pictures"),
    Int(K::kUnits, "Units", "Units", 0, "which pair of unit labels the narrative letter uses (0 or 1)"),
    Int(K::kTemplatesView, kTemplates, "View", 1, "1: template list pages of 24 rows instead of 16"),
    Int(K::kTemplatesVESTemplates, kTemplates, "VES-Templates", 32,
        "number of VES template classes kept, 0 to 300"),
    Int(K::kTapeCalDataLen, kTape, "Cal-Data-Len", 10, "tape conversion setting"),
    Int(K::kTapeSpeed, kTape, "Speed", 0, "speed of the tape conversion"),
    Int(K::kZK130AutoDelete, "ZK-130", "Auto Delete", 0, "recorder read-out setting"),
    Int(K::kHRVXIndex, kHRV, "X-Index", 0, "selected x axis of the heart-rate-variability views"),
    Int(K::kHRVYIndex, kHRV, "Y-Index", 0, "selected y axis of the heart-rate-variability views"),

    Text(K::kPM1A, kPacemaker, "PM1A", "PM Template 1A", "name of pacemaker template class 1A"),
    Text(K::kPM1B, kPacemaker, "PM1B", "PM Template 1B", "name of pacemaker template class 1B"),
    Text(K::kPM2A, kPacemaker, "PM2A", "PM Template 2A", "name of pacemaker template class 2A"),
    Text(K::kPM2B, kPacemaker, "PM2B", "PM Template 2B", "name of pacemaker template class 2B"),
    Text(K::kPM2C, kPacemaker, "PM2C", "PM Template 2C", "name of pacemaker template class 2C"),
    Text(K::kPM3A, kPacemaker, "PM3A", "PM Template 3A", "name of pacemaker template class 3A"),
    Text(K::kPM3B, kPacemaker, "PM3B", "PM Template 3B", "name of pacemaker template class 3B"),
    Text(K::kPM4A, kPacemaker, "PM4A", "PM Template 4A", "name of pacemaker template class 4A"),
    Text(K::kPM4B, kPacemaker, "PM4B", "PM Template 4B", "name of pacemaker template class 4B"),
    Text(K::kPM4C, kPacemaker, "PM4C", "PM Template 4C", "name of pacemaker template class 4C"),
    Text(K::kPM5A, kPacemaker, "PM5A", "PM Template 5A", "name of pacemaker template class 5A"),
    Text(K::kPM5B, kPacemaker, "PM5B", "PM Template 5B", "name of pacemaker template class 5B"),
    Text(K::kPM6, kPacemaker, "PM6", "PM Template 6", "name of pacemaker template class 6"),
}};

// Tells whether each row sits at the index its key stands for, which is what GetProfileKey relies
// on. If the row of kAnalyzeSVESPrematurity were left out, index 2 would hold kAnalyzePauseA,
// whose value is 3, and the result would be false. Only the order is checked: a wrong section,
// name or default passes.
constexpr bool RowsFollowTheKeys() {
  for (std::size_t i = 0; i < kProfileKeys.size(); ++i) {
    // An enum class does not turn into a number by itself, hence the cast before the comparison.
    if (static_cast<std::size_t>(kProfileKeys[i].key) != i) return false;
  }
  return true;
}
// Turns a misplaced row into a build error. Otherwise a setting would quietly be read and saved
// under a neighbour's section and name.
static_assert(RowsFollowTheKeys(), "every SettingKey needs its row, in enum order");

// Maps a colour code to its setting, worked out once at compile time. Each entry starts out empty
// and stays so for a code without a setting, so that ColorKey can tell such a code from one that
// has a colour.
constexpr std::array<std::optional<SettingKey>, kColorCodeCount> kColorKeys = [] {
  std::array<std::optional<SettingKey>, kColorCodeCount> keys{};
  // The position in this list is the colour code, from 0 for kColorPaceMaker to 31 for
  // kColorAtrialFlutter. An entry put in or taken out in the middle would give each later code the
  // colour of another event.
  constexpr SettingKey kByCode[] = {K::kColorPaceMaker,
                                    K::kColorNormal,
                                    K::kColorATypical,
                                    K::kColorMarker,
                                    K::kColorLeadOff,
                                    K::kColorArtefakt,
                                    K::kColorPause,
                                    K::kColorBradycardia,
                                    K::kColorTachycardia,
                                    K::kColorSVES,
                                    K::kColorSVCouplet,
                                    K::kColorSVTriplet,
                                    K::kColorSVTachycardia,
                                    K::kColorSVBigeminy,
                                    K::kColorSVTrigeminy,
                                    K::kColorVES,
                                    K::kColorVCouplet,
                                    K::kColorVTriplet,
                                    K::kColorVTachycardia,
                                    K::kColorVBigeminy,
                                    K::kColorVTrigeminy,
                                    K::kColorUser,
                                    K::kColorUndefined,
                                    K::kColorRonT,
                                    K::kColorArrhythmia,
                                    K::kColorSTEpisode1,
                                    K::kColorSTEpisode2,
                                    K::kColorSTEpisode3,
                                    K::kColorZeroSet,
                                    K::kColorPacedBeats,
                                    K::kColorAtrialFibrillation,
                                    K::kColorAtrialFlutter};
  // Fills codes 0 to 31. The bound comes from the list, so an entry added at its end takes code 32
  // without a change to the loop.
  for (std::size_t code = 0; code < std::size(kByCode); ++code) keys[code] = kByCode[code];
  // These two codes lie beyond the unbroken run and are set one by one; 32, 33 and 35 to 37 stay
  // empty. As this runs at compile time, a kColorCodeCount too small for index 38 fails the build
  // instead of writing past the array.
  keys[34] = K::kColorBattOff;
  keys[38] = K::kColorDebugS;
  return keys;
}();

}  // namespace

// The span looks into the constant table, so it stays valid for the whole run, and its rows come
// in SettingKey order.
std::span<const ProfileKey> ProfileKeys() { return kProfileKeys; }

// Looks a row up by using the key as its index. The reference points into the constant table and
// may be kept.
const ProfileKey& GetProfileKey(SettingKey key) {
  // kCount ends the enum and has no row. The assertion disappears in builds with NDEBUG, so
  // callers must pass a real key.
  assert(key < SettingKey::kCount);
  return kProfileKeys[static_cast<std::size_t>(key)];
}

// Answers for any number: a code outside the table and a code inside it without a setting both
// give nullopt. Code 31 gives kColorAtrialFlutter, while 33 and -1 give nothing. Callers have to
// test the result before they pass it to GetProfileKey.
std::optional<SettingKey> ColorKey(int code) {
  // The negative test has to come before the cast below, which would turn -1 into a huge index.
  if (code < 0 || code >= kColorCodeCount) return std::nullopt;
  return kColorKeys[static_cast<std::size_t>(code)];
}

// Turns a name from the profile into the one to show. Only a name that still equals the default of
// its class is replaced, by the string of the current language; a name typed by a user comes back
// unchanged. So \"PM Template 2A\" stored for its own class is shown in the user's language, while
// the same text stored for another class is left as it is.
std::string ShownPacemakerName(int pm_class, const std::string& stored) {
  // A class without a name setting has no default to compare with, so its text passes through.
  // StoredPacemakerName does the same, which keeps the two in step.
  if (pm_class < 0 || pm_class >= static_cast<int>(kPacemakerNameKeys.size())) return stored;
  // Compares the characters, not the addresses, because stored is a std::string. It needs a
  // default text that is not null, so kPacemakerNameKeys may list text settings only.
  if (stored != GetProfileKey(kPacemakerNameKeys[static_cast<std::size_t>(pm_class)]).default_text)
    return stored;
  // The string numbers run on from kPacemakerNameStringFirst in the order of kPacemakerNameKeys.
  // Reordering the keys without the strings would show one class under the name of another.
  std::string name = platform::LoadString(kPacemakerNameStringFirst + pm_class);
  // An empty string resource must not leave the class nameless, so the stored default is shown in
  // its place.
  return name.empty() ? stored : name;
}

// The way back from the screen to the profile. A name that is just the language's text for the
// default is stored as the default again, so that it follows a later change of language; any other
// text is stored as given. Without this step, saving an untouched name would freeze it in the
// language of that moment.
std::string StoredPacemakerName(int pm_class, const std::string& shown) {
  if (pm_class < 0 || pm_class >= static_cast<int>(kPacemakerNameKeys.size())) return shown;
  // The row's text becomes a temporary std::string, which this reference keeps alive to the end of
  // the function; the return value is a copy.
  const std::string& stored_default =
      GetProfileKey(kPacemakerNameKeys[static_cast<std::size_t>(pm_class)]).default_text;
  // Asks ShownPacemakerName what the default looks like now instead of loading the string itself,
  // so both directions follow one rule. If the language has no text, that is the default itself,
  // and the default is stored. The comparison holds only while the language is still the one in
  // which the name was shown.
  return shown == ShownPacemakerName(pm_class, stored_default) ? stored_default : shown;
}
