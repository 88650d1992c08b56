/*
 * Parses the zk470-testdata command line and writes the files of a test recording: a synthetic
 * one, one converted from WFDB, or one of the beat engine's hard recordings. RunTestdataCli picks
 * a handler by the first argument; the handler reads the rest, makes the sample file, truth list
 * and setup, and prints one line naming what it wrote. Bad input travels as UsageError up to
 * RunTestdataCli, which turns exceptions into messages and exit codes. The document hook runs last
 * in the handlers that take it, because it builds on the files already at the output path.
 * RunSynthShared puts a folder of finished files in front of the synth command.
 */
#include "support/testdata_cli.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>

#include "analysis/engine/hard_recordings.h"
#include "platform/archive.h"
#include "platform/io_error.h"
#include "support/cmp_writer.h"
#include "support/ecg_synthesizer.h"
#include "support/wfdb_converter.h"

namespace testsupport {
namespace {

// A bad command line; the message says what was wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole text has to be consumed, so "90x" and an empty text are refused, and so is a leading
// "+" or blank. from_chars does not depend on the locale, but it does accept "nan" and "inf", so a
// caller that converts or compares the result must check it.
double ParseDouble(const std::string& option, const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw UsageError(option + ": \"" + text + "\" is not a number");
  return value;
}

// "1.5" is refused because parsing stops at the point, before the end of the text. A number too
// large for long ends in the same message. A minus sign is accepted, so options that need a count
// check the sign themselves.
long ParseInteger(const std::string& option, const std::string& text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw UsageError(option + ": \"" + text + "\" is not a whole number");
  return value;
}

// Saturates where a plain cast would wrap: 4294967297 would turn into 1 and pass for a valid
// channel count, while here it becomes 2147483647 and stays recognisably out of range.
int32_t Clamp32(long value) { return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX)); }

// Seconds from a count of some unit, kept far from any overflow; the options check the real range.
int32_t Seconds(const std::string& option, double count, double unit_s) {
  // NaN needs the isfinite test, since comparing it with 1e7 is false and would let it through.
  if (!std::isfinite(count) || std::abs(count) > 1e7) throw UsageError(option + ": length out of range");
  return static_cast<int32_t>(count * unit_s);
}

// "FROM-TO:UV[:MASK]", seconds and microvolts.
StEpisode ParseSt(const std::string& text) {
  // The search starts at the second character, so a minus sign in front of FROM is not taken for
  // the separator. For "10-50:-150:1" the dash is at 2, the first colon at 5 and the second at 10,
  // which gives "10", "50", "-150" and "1".
  const size_t dash = text.find('-', 1);
  const size_t colon = text.find(':');
  // In "10:-5" the first dash belongs to the shift and stands after the colon; the order test
  // refuses such a text before the length of TO is computed from the two positions.
  if (dash == std::string::npos || colon == std::string::npos || colon < dash)
    throw UsageError("--st: expected FROM-TO:UV[:MASK], got \"" + text + "\"");
  const size_t second_colon = text.find(':', colon + 1);
  StEpisode episode;
  const double from_s = ParseDouble("--st", text.substr(0, dash));
  const double to_s = ParseDouble("--st", text.substr(dash + 1, colon - dash - 1));
  constexpr double kLongest = 72 * 3600.0;
  // Written as a negated "inside" test so that NaN fails it too. It has to come before the casts:
  // 72 h is 259200000 ms, which fits in 32 bits, whereas converting something like 1e300 would be
  // undefined.
  if (!(from_s >= 0.0 && from_s <= kLongest && to_s >= 0.0 && to_s <= kLongest))
    throw UsageError("--st: span outside 0..72 h");
  episode.start_ms = static_cast<int32_t>(from_s * 1000.0);
  episode.end_ms = static_cast<int32_t>(to_s * 1000.0);
  // Without a second colon the count is computed from npos and comes out huge; substr cuts it at
  // the end of the text, so the shift is then everything after the first colon.
  episode.shift_uv = Clamp32(ParseInteger("--st", text.substr(colon + 1, second_colon - colon - 1)));
  // With no MASK the episode keeps the default mask of StEpisode.
  if (second_colon != std::string::npos)
    episode.channel_mask = Clamp32(ParseInteger("--st", text.substr(second_colon + 1)));
  return episode;
}

// Options and the output path may come in any order. A repeated option overwrites its earlier
// value, except --st, which adds another episode. This loop checks the form of the values;
// CheckSynthOptions judges the finished set, because some limits depend on several options, such
// as --old together with --channels.
int RunSynth(const std::vector<std::string>& args, std::ostream& out) {
  SynthOptions o;
  // The usage text states this default of ten minutes, so the two have to change together.
  o.duration_s = 600;
  std::string out_base;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves the loop's index on to the value, so a branch may call this once per value it
    // consumes. The next argument is taken whatever it looks like: negative numbers work, and
    // "--hr --old" fails because "--old" is not a number.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--seed") {
      const long seed = ParseInteger(arg, value());
      // Checked before the cast, which would turn -1 into the largest 64-bit seed.
      if (seed < 0) throw UsageError("--seed must not be negative");
      o.seed = static_cast<uint64_t>(seed);
    } else if (arg == "--seconds") {
      // The three length options set the same field, so the last one given decides.
      o.duration_s = Clamp32(ParseInteger(arg, value()));
    } else if (arg == "--minutes") {
      o.duration_s = Seconds(arg, static_cast<double>(ParseInteger(arg, value())), 60.0);
    } else if (arg == "--hours") {
      // Hours may have a fraction, unlike minutes and seconds: 0.5 becomes 1800 s.
      o.duration_s = Seconds(arg, ParseDouble(arg, value()), 3600.0);
    } else if (arg == "--channels") {
      o.channels = Clamp32(ParseInteger(arg, value()));
    } else if (arg == "--hr") {
      o.heart_rate_bpm = ParseDouble(arg, value());
    } else if (arg == "--hrv") {
      o.hrv_sd_ms = ParseDouble(arg, value());
    } else if (arg == "--ves") {
      o.ves_fraction = ParseDouble(arg, value());
    } else if (arg == "--sves") {
      o.sves_fraction = ParseDouble(arg, value());
    } else if (arg == "--pauses") {
      o.pauses_per_hour = ParseDouble(arg, value());
    } else if (arg == "--pause-ms") {
      o.pause_ms = Clamp32(ParseInteger(arg, value()));
    } else if (arg == "--paced") {
      o.paced_fraction = ParseDouble(arg, value());
    } else if (arg == "--spike") {
      o.spike_uv = ParseDouble(arg, value());
    } else if (arg == "--no-pace-markers") {
      o.pacemaker_markers = false;
    } else if (arg == "--noise") {
      o.noise_uv = ParseDouble(arg, value());
    } else if (arg == "--baseline") {
      o.baseline_uv = ParseDouble(arg, value());
    } else if (arg == "--st") {
      o.st_episodes.push_back(ParseSt(value()));
    } else if (arg == "--start") {
      if (!ParseRecordingStart(value(), o.start))
        throw UsageError("--start: expected \"YYYY-MM-DD HH:MM:SS\"");
    } else if (arg == "--old") {
      o.format = CmpFormat::kOld;
    } else if (arg == "--half-rate") {
      o.mode = CmpMode::kCodedHalf;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // This test must stay behind the known options, as it catches whatever else begins with a
      // dash. A lone "-" is let through and counts as a path.
      throw UsageError("unknown option " + arg);
    } else if (out_base.empty()) {
      out_base = arg;
    } else {
      throw UsageError("more than one output path");
    }
  }
  if (out_base.empty()) throw UsageError("synth needs an output path");
  try {
    // Runs before anything is written, so refused options leave no files behind. The exception is
    // rethrown as UsageError to get exit code 2 and the usage text; as a plain invalid_argument it
    // would end in exit code 1.
    CheckSynthOptions(o);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
  const std::filesystem::path base(out_base);
  const TruthList truth = WriteSyntheticRecording(base, o);
  // A started minute counts as a whole one: 90 s gives (90 + 59) / 60 = 2, and 60 s gives 119 / 60
  // = 1.
  out << "wrote " << base.string() << ".CMP (" << (o.duration_s + 59) / 60 << " min, " << o.channels
      << " channels), " << base.string() << ".truth.txt (" << truth.beats.size() << " beats, "
      << truth.events.size() << " events), " << SetupPathFor(base).string() << "\n";
  return 0;
}

// Gathers the two paths and the skip, then leaves reading and writing to the converter. An IoError
// from there is not caught here, so a missing record ends in exit code 1, not 2.
int RunFromWfdb(const std::vector<std::string>& args, std::ostream& out, const TestdataHooks& hooks) {
  std::vector<std::string> positional;
  long skip = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--skip") {
      if (i + 1 >= args.size()) throw UsageError("--skip needs a value");
      // Stepping on to the value here keeps "--skip -1" from being read as an unknown option; it
      // reaches the sign check below instead.
      ++i;
      skip = ParseInteger("--skip", args[i]);
      if (skip < 0) throw UsageError("--skip must not be negative");
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      throw UsageError("unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) throw UsageError("from-wfdb needs RECORD and OUT");
  const std::filesystem::path base(positional[1]);
  WfdbConversion result;
  try {
    result = ConvertWfdbRecordToFiles(positional[0], base, skip);
  } catch (const std::invalid_argument& e) {
    // The upper limit of the skip depends on the record's length, so the converter finds it out
    // and not the loop above. Skipping 720 samples of a record of 720 arrives here and is reported
    // as a bad command line.
    throw UsageError("--skip: " + std::string(e.what()));
  }
  // The channel count is part of the reference signal file's extension: two channels give ".152".
  out << "wrote " << base.string() << ".CMP (" << result.minutes << " min, " << result.channels
      << " channels), " << base.string() << ".15" << result.channels << ", " << base.string() << ".ANO ("
      << result.references.size() << " references), " << base.string() << ".truth.txt ("
      << result.truth.beats.size() << " beats), " << SetupPathFor(base).string();
  // An empty std::function tests false, and calling it would throw. The call has to follow the
  // conversion, since the hook needs the sample file and the setup at base.
  if (hooks.write_recording_file)
    out << ", " << hooks.write_recording_file(base).string() << " (not analysed)";
  out << "\n";
  return 0;
}

// The beat engine's hard recordings, by the name the command line knows them by.
struct HardKind {
  const char* name;
  // Length in minutes when --minutes is not given.
  int default_minutes;
  // A plain function pointer, which keeps the table constexpr; lambdas without captures convert to
  // it.
  engine_test::HardRecording (*make)(double minutes);
};

// A row here is enough for the command and for the list of names in its error message, but the
// usage text names the recordings by hand. Default arguments are lost through a function pointer,
// which is why FusionTriplets, having further parameters, is wrapped in a lambda.
constexpr HardKind kHardKinds[] = {
    {"drift", 24 * 60, [](double minutes) { return engine_test::DriftingFusion(minutes); }},
    {"small-normals", 30,
     [](double minutes) { return engine_test::SmallNormalsBesideLargeVentricular(minutes); }},
    {"small-second-lead", 30, engine_test::SmallSecondLeadNormals},
    {"noise-bursts", 30, engine_test::NoiseThroughSinus},
    {"bigeminy", 30, engine_test::BigeminyFromStart},
    {"amplitude-cycles", 30, engine_test::AmplitudeCycles},
    {"triplets", 30, [](double minutes) { return engine_test::FusionTriplets(minutes); }},
    {"triplets-noisy-lead", 30, [](double minutes) { return engine_test::FusionTriplets(minutes, 0, true); }},
};

std::string HardNames() {
  std::string names;
  for (const HardKind& kind : kHardKinds) names += std::string(names.empty() ? "" : ", ") + kind.name;
  return names;
}

// Looks up the generator by name, packs its two leads into a sample file minute by minute, and
// then writes the truth list and setup for the part a reader shows. The generator is asked for one
// minute more than that, and the extra minute must stay out of the truth list and the setup's
// length.
int RunHard(const std::vector<std::string>& args, std::ostream& out, const TestdataHooks& hooks) {
  std::vector<std::string> positional;
  // Zero means "not given" and selects the recording's own length; the range check below keeps a
  // user from entering it.
  long minutes = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--minutes") {
      if (i + 1 >= args.size()) throw UsageError("--minutes needs a value");
      ++i;
      minutes = ParseInteger("--minutes", args[i]);
      if (minutes < 1 || minutes > 72 * 60) throw UsageError("--minutes: must be 1 to 4320");
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      throw UsageError("unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) throw UsageError("hard needs NAME and OUT");
  const HardKind* kind = nullptr;
  for (const HardKind& k : kHardKinds)
    if (positional[0] == k.name) kind = &k;
  if (kind == nullptr)
    throw UsageError("hard: unknown recording " + positional[0] + " (" + HardNames() + ")");
  const int shown_minutes = minutes > 0 ? static_cast<int>(minutes) : kind->default_minutes;

  // The new format's reader shows one minute fewer than the file holds.
  const engine_test::HardRecording hard = kind->make(shown_minutes + 1);
  CmpWriter writer(CmpFormat::kNew, 2);
  // The bound is inclusive to write the extra minute: for --minutes 1 the generator makes two
  // minutes, minutes 0 and 1 are stored, and one is shown.
  for (int m = 0; m <= shown_minutes; ++m) {
    const size_t from = static_cast<size_t>(m) * kSamplesPerMinute;
    // subspan does not check its range, so both leads must hold at least shown_minutes + 1 full
    // minutes of samples.
    const std::span<const int16_t> minute[2] = {
        std::span<const int16_t>(hard.rec.lead[0]).subspan(from, kSamplesPerMinute),
        std::span<const int16_t>(hard.rec.lead[1]).subspan(from, kSamplesPerMinute)};
    writer.AddMinute(minute, CmpMode::kCodedFull);
  }
  const std::filesystem::path base(positional[1]);
  platform::WriteFileAtomic(WithExtension(base, "CMP"), writer.Bytes());

  TruthList truth;
  const double shown_samples = static_cast<double>(shown_minutes) * kSamplesPerMinute;
  for (const engine_test::PlacedBeat& beat : hard.beats) {
    // Drops the beats of the extra minute, which would otherwise be listed as true beats that no
    // reader of the file can show.
    if (beat.centre >= shown_samples) continue;
    // Fusion-like beats and beats in noise have no one right class.
    const uint8_t beat_class = beat.truth == engine_test::Truth::kNormal        ? kClassNormal
                               : beat.truth == engine_test::Truth::kVentricular ? kClassVes
                                                                                : kClassUndefined;
    truth.beats.push_back({static_cast<int32_t>(std::lround(beat.centre)), beat_class});
  }
  // The list is put in order of position without relying on the generator's order. Being stable,
  // the sort keeps beats at the same position in the generator's order, so repeated runs give the
  // same file.
  std::stable_sort(truth.beats.begin(), truth.beats.end(),
                   [](const TruthBeat& a, const TruthBeat& b) { return a.position < b.position; });
  WriteTruthList(WithExtension(base, "truth.txt"), truth);

  RecordingSetup setup;
  // Bare file names without the folder, so the setup reads the same wherever OUT lies.
  setup.sample_file = base.filename().string() + ".CMP";
  setup.truth_file = base.filename().string() + ".truth.txt";
  setup.channels = 2;
  setup.minutes = shown_minutes;
  setup.format = "new";
  setup.source = std::string("hard recording ") + kind->name;
  WriteRecordingSetup(SetupPathFor(base), setup);

  out << "wrote " << base.string() << ".CMP (" << shown_minutes << " min, 2 channels), " << base.string()
      << ".truth.txt (" << truth.beats.size() << " beats), " << SetupPathFor(base).string();
  if (hooks.write_recording_file)
    out << ", " << hooks.write_recording_file(base).string() << " (not analysed)";
  out << "\n";
  return 0;
}

}  // namespace

// Goes to the normal output for a help request and to the error output after a bad command line.
// The defaults and limits in it are plain text, not taken from the options' own values.
std::string UsageText() {
  return "usage:\n"
         "  zk470-testdata synth [options] OUT\n"
         "      writes OUT.CMP, OUT.truth.txt and OUT.setup.txt (OUT is a path without extension)\n"
         "      --seed N              random seed (1); equal options give equal files\n"
         "      --seconds N | --minutes N | --hours H   length (10 minutes), up to 72 h\n"
         "      --channels N          1..3 (2)\n"
         "      --hr BPM              mean heart rate (70)\n"
         "      --hrv MS              RR interval variability (40)\n"
         "      --ves SHARE           share of ventricular premature beats (0)\n"
         "      --sves SHARE          share of supraventricular premature beats (0); both at most 0.5\n"
         "      --pauses N            sinus pauses per hour (0)\n"
         "      --pause-ms MS         pause length (2400)\n"
         "      --paced SHARE         share of paced beats, 1 = pacemaker rhythm (0)\n"
         "      --spike UV            pacing spike height in the first channel (900)\n"
         "      --no-pace-markers     paced beats without the recorder's pacemaker marker\n"
         "      --noise UV            white noise, standard deviation (10)\n"
         "      --baseline UV         baseline wander (60)\n"
         "      --st FROM-TO:UV[:MASK]  ST shift between two times in seconds, on the channels of\n"
         "                            MASK (bit 0 = channel 1; all); repeatable\n"
         "      --start \"YYYY-MM-DD HH:MM:SS\"  recording start (2024-01-15 08:00:00)\n"
         "      --old                 old compressed format (2 channels, up to 24 h)\n"
         "      --half-rate           half-rate blocks\n"
         "  zk470-testdata from-wfdb RECORD OUT [--skip N]\n"
         "      RECORD is a WFDB record without extension (.hea, format 212 or 16 .dat, .atr);\n"
         "      writes OUT.CMP, OUT.15<channels> (reference signal file), OUT.ANO (reference beats\n"
         "      in milliseconds), OUT.truth.txt, OUT.setup.txt and, in the program built with the\n"
         "      document, OUT.QRS (the recording, not analysed); name OUT MIT<record> for the\n"
         "      validation batch and statistic\n"
         "      --skip N              leaves out the record's first N samples (at its own rate) and\n"
         "                            the annotations before them; 0 <= N < its length (0); a\n"
         "                            last minute short by at most a second is kept, filled\n"
         "                            with the last sample\n"
         "  zk470-testdata hard NAME OUT [--minutes M]\n"
         "      a recording on which a beat analysis is easily wrong: NAME is drift (fusion-like\n"
         "      beats pull the normal shape away; 24 h), small-normals, small-second-lead,\n"
         "      noise-bursts, bigeminy, amplitude-cycles (beats of three sizes, small ventricular\n"
         "      beats after large normal ones), triplets (frequent ventricular ectopy, triplets that begin\n"
         "      with a fusion beat) or triplets-noisy-lead (the same with bursts of noise on the\n"
         "      second lead) (30 min); writes OUT.CMP, OUT.truth.txt, OUT.setup.txt and, in the\n"
         "      program built with the document, OUT.QRS (not analysed)\n";
}

int RunTestdataCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const TestdataHooks& hooks) {
  try {
    // Has to come first, as the comparisons below read args[0].
    if (args.empty()) throw UsageError("no command");
    if (args[0] == "synth") return RunSynth(args, out);
    if (args[0] == "from-wfdb") return RunFromWfdb(args, out, hooks);
    if (args[0] == "hard") return RunHard(args, out, hooks);
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      out << UsageText();
      return 0;
    }
    throw UsageError("unknown command " + args[0]);
  } catch (const UsageError& e) {
    // UsageError is itself a std::exception, so this handler must stay ahead of the general one,
    // or bad command lines would return 1 without the usage text.
    err << "zk470-testdata: " << e.what() << "\n" << UsageText();
    return 2;
  } catch (const platform::IoError& e) {
    // No usage text here: the command line was understood and a file was the trouble.
    err << "zk470-testdata: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "zk470-testdata: " << e.what() << "\n";
    return 1;
  }
}

// Derives a folder name from the program's build and the arguments, fills that folder if it does
// not exist yet, and copies its files to OUT. Whatever prevents this, from an unreadable program
// link to a folder that cannot be written, leads back to a direct RunTestdataCli, so the caller
// gets its files or the usual error either way.
int RunSynthShared(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec || args.size() < 2 || args[0] != "synth") return RunTestdataCli(args, out, err);
  // The last argument is taken as the output path without a check, so an option placed after OUT
  // would be mistaken for it.
  const fs::path base(args.back());
  // A new build of the program (and so of the synthesizer) makes its files anew.
  std::string key = program.string() + "\n" + std::to_string(fs::file_size(program, ec)) + "\n" +
                    std::to_string(fs::last_write_time(program, ec).time_since_epoch().count());
  // The line breaks keep arguments apart that would read the same when joined, such as "1", "23"
  // and "12", "3". The output path is left out, so tests in different folders share one set.
  for (size_t i = 0; i + 1 < args.size(); ++i) key += "\n" + args[i];
  // The file name does count, because the kept files already carry it and are copied without
  // renaming.
  key += "\n" + base.filename().string();
  char name[32];
  // Sixteen hex digits and the closing zero take 17 of the 32 bytes.
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(key));
  const fs::path made = program.parent_path() / "synth_cache" / name;
  try {
    // The folder gets its final name by the rename below, after its files are complete, so its
    // existence is enough to show that they can be used.
    if (!fs::is_directory(made)) {
      // Made aside and renamed into place, so that a test running beside this one never sees half.
      const fs::path aside = made.string() + ".part" + std::to_string(::getpid());
      // An earlier process with the same id may have been stopped halfway and left its folder.
      fs::remove_all(aside, ec);
      fs::create_directories(aside);
      // The same command with only the output path exchanged, so the files land in the folder
      // aside under their final names.
      std::vector<std::string> here(args.begin(), args.end() - 1);
      here.push_back((aside / base.filename()).string());
      const int code = RunTestdataCli(here, out, err);
      // A failed run is not kept: its message is already in err, and the next call tries again.
      if (code != 0) {
        fs::remove_all(aside, ec);
        return code;
      }
      // Renaming onto a folder that already has files fails. The other test's files come from the
      // same key, so this copy is dropped and theirs is used.
      fs::rename(aside, made, ec);
      if (ec) fs::remove_all(aside, ec);  // another test was first
    }
    // A bare file name has no parent, and create_directories fails on an empty path; the copies
    // then go to the current folder.
    if (base.has_parent_path()) fs::create_directories(base.parent_path());
    for (const fs::directory_entry& file : fs::directory_iterator(made))
      fs::copy_file(file.path(), base.parent_path() / file.path().filename(),
                    fs::copy_options::overwrite_existing);
  } catch (const fs::filesystem_error&) {
    // A build folder it cannot write to: made here, as without the copy.
    return RunTestdataCli(args, out, err);
  }
  out << "copied " << base.string() << " from " << made.string() << "\n";
  return 0;
}

}  // namespace testsupport
