/*
 * Reads u380-sim's arguments against a single table of options in sections and builds the help
 * text from that same table. Each option carries an apply function that writes its value into the
 * Options being filled; the helper templates build such functions for a number field of the
 * Options, of its faults or of its self-calibration settings, for a switch and for a text.
 * parse_command_line walks the arguments left to right and stops at the first help request or
 * refusal, keeping whatever the earlier options had already set.
 */
#include "sim/CommandLine.h"

#include <charconv>
#include <functional>
#include <optional>
#include <string_view>

namespace sim {

namespace {

// One option: a switch when `argument` is null. `apply` returns false for a value it
// cannot take.
struct Option {
  // Compared whole with an argument, so "--name=value" and shortened names are unknown options.
  const char *name;
  // Also shown after the name in the help and in the "needs" error message.
  const char *argument;
  const char *help;
  std::function<bool(Options &, std::string_view)> apply;
};

struct Section {
  const char *title;
  std::vector<Option> options;
};

// Accepts a text only when from_chars reads all of it: "12x", an empty text, a leading blank or a
// leading '+' all give nullopt, as does "-1" for an unsigned Number.
template <typename Number>
std::optional<Number> number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A number option stored where `place` points in the options.
template <typename Number, typename Place>
auto number_into(Place place) {
  // place maps the Options to the field's reference; the field is written only when the text
  // parses, so a refused value leaves the field as it was.
  return [place](Options &o, std::string_view text) {
    const auto value = number<Number>(text);
    if (value) place(o) = *value;
    return value.has_value();
  };
}

// set, fault and self_cal differ only in which struct holds the field: the Options itself, its
// faults or its selfCalibration. Number is deduced from the member pointer, so each option parses
// as the type of its own field.
template <typename Number>
auto set(Number Options::*field) {
  return number_into<Number>([field](Options &o) -> Number & { return o.*field; });
}

template <typename Number>
auto fault(Number Faults::*field) {
  return number_into<Number>([field](Options &o) -> Number & { return o.faults.*field; });
}

template <typename Number>
auto self_cal(Number SelfCalibrationSettings::*field) {
  return number_into<Number>([field](Options &o) -> Number & { return o.selfCalibration.*field; });
}

// Ignores any value; returns the assigned true, so a switch is never refused.
auto fault_switch(bool Faults::*field) {
  return [field](Options &o, std::string_view) { return o.faults.*field = true; };
}

// Any text is taken, including an empty one.
auto text(std::string Options::*field) {
  return [field](Options &o, std::string_view value) {
    o.*field = value;
    return true;
  };
}

// Built on the first call and kept; its order is the order of the help text, and find_option
// returns the first option of a given name.
const std::vector<Section> &sections() {
  static const std::vector<Section> table = {
      {"Encoder",
       {
           {"--profile", "NAME", "encoder kind (default nivux)", text(&Options::profile)},
           {"--fw", "A.B.C.D", "firmware version: major.minor.communication.build",
            [](Options &o, std::string_view v) {
              // The field is overwritten even when the text does not parse, but the refusal then
              // ends parsing with an error.
              o.variant.firmware = parse_firmware(v);
              return o.variant.firmware.has_value();
            }},
           {"--part", "TEXT", "part number; its prefix must fit the family",
            [](Options &o, std::string_view v) {
              o.variant.partNumber = std::string(v);
              return true;
            }},
           {"--last-bank", "N", "banks 0 to N exist (127: every bank; default 63)",
            [](Options &o, std::string_view v) {
              // Any whole number is taken here, with no range check.
              o.variant.lastBank = number<int>(v);
              return o.variant.lastBank.has_value();
            }},
           {"--single-turn", nullptr, "no multiturn bits",
            [](Options &o, std::string_view) { return o.variant.singleturnOnly = true; }},
           {"--boot-ms", "MS", "no answer for MS milliseconds after power-on (default 40)",
            set(&Options::bootDelayMs)},
       }},
      {"Shaft and sensor",
       {
           {"--rpm", "X", "shaft speed in revolutions per minute (default 0)", set(&Options::shaftRpm)},
           {"--noise", "COUNTS", "standard deviation of the position count", set(&Options::positionNoise)},
           {"--tilt", "X", "read-head tilt in the debug view, as the program estimates it",
            set(&Options::sensorTilt)},
       }},
      {"Self-calibration",
       {
           {"--selfcal-seconds", "S", "how long it keeps the encoder busy (default 2)",
            self_cal(&SelfCalibrationSettings::seconds)},
           {"--selfcal-result", "NAME", "how it ends (see the list below; default success)",
            [](Options &o, std::string_view v) {
              // An unknown name leaves the outcome as it was and is refused.
              const auto outcome = self_cal_outcome_named(v);
              if (outcome) o.selfCalibration.outcome = *outcome;
              return outcome.has_value();
            }},
           {"--selfcal-user-map", nullptr, "the status reports a user error map in use",
            [](Options &o, std::string_view) { return o.selfCalibration.userErrorMap = true; }},
           {"--eccentricity", "UM", "code-ring eccentricity it measures (default 12)",
            self_cal(&SelfCalibrationSettings::eccentricityUm)},
           {"--eccentricity-angle", "DEG", "angle of the eccentricity (default 40)",
            self_cal(&SelfCalibrationSettings::eccentricityAngleDeg)},
           {"--radial-shift", "UM", "read-head radial shift it measures (default -3)",
            self_cal(&SelfCalibrationSettings::radialShiftUm)},
       }},
      {"Link faults",
       {
           {"--drop-every", "N", "never send every Nth reply", fault(&Faults::dropEveryNth)},
           {"--drop-reply", "N", "never send the reply to the Nth command", fault(&Faults::dropReplyAt)},
           {"--drop-chance", "P", "never send a reply with probability P", fault(&Faults::dropProbability)},
           {"--garbage-chance", "P", "replace a reply by random characters with probability P",
            fault(&Faults::garbageProbability)},
           {"--delay", "MS", "send each reply MS milliseconds late", fault(&Faults::replyDelayMs)},
           {"--pieces", "N", "send each reply in N pieces", fault(&Faults::replyPieces)},
           {"--unplug-after", "N", "the port vanishes after N exchanges",
            fault(&Faults::unplugAfterExchanges)},
           {"--drop-reply-to", "COMMAND",
            "carry out COMMAND (as logged, e.g. Ws099:073) but never reply to it",
            [](Options &o, std::string_view v) {
              o.faults.dropReplyTo = std::string(v);
              // An empty COMMAND is refused.
              return !v.empty();
            }},
           {"--crc-every", "N", "every Nth position frame has a wrong CRC", fault(&Faults::crcErrorEveryNth)},
           {"--crc-chance", "P", "a position frame has a wrong CRC with probability P",
            fault(&Faults::crcErrorProbability)},
           {"--absent", nullptr, "no encoder answers on the BiSS line", fault_switch(&Faults::encoderAbsent)},
           {"--error-bit", nullptr, "error bit of every frame active", fault_switch(&Faults::frameError)},
           {"--warning-bit", nullptr, "warning bit of every frame active",
            fault_switch(&Faults::frameWarning)},
           {"--old-version", nullptr, "report the old interface firmware 0.02",
            fault_switch(&Faults::oldInterfaceVersion)},
       }},
      {"Encoder faults",
       {
           {"--jump", "COUNTS", "the next power-up misreads the position by COUNTS",
            fault(&Faults::powerUpJumpCounts)},
           {"--jump-chance", "P", "with --jump: every power-up does so with probability P",
            fault(&Faults::powerUpJumpProbability)},
           {"--bad-id-checksum", nullptr, "wrong checksum of the bank-2 identification block",
            fault_switch(&Faults::badIdentityChecksum)},
           {"--bad-eds-common", nullptr, "wrong checksum of the data sheet's common part",
            fault_switch(&Faults::badEdsCommonChecksum)},
           {"--bad-eds-profile", nullptr, "wrong checksum of the data sheet's BiSS profile",
            fault_switch(&Faults::badEdsProfileChecksum)},
           {"--stuck-cell", "BANK:ADDR", "that register reads 0xFF whatever is written",
            [](Options &o, std::string_view v) {
              // For "3:10" bank is 3 and address 10. Without a colon substr(0, npos) is the whole
              // text and address stays empty, so "3" is refused; "3:64" is refused too, while the
              // bank is only checked to be non-negative. The faults change only after both numbers
              // pass.
              const auto colon = v.find(':');
              const auto bank = number<int>(v.substr(0, colon));
              const auto address =
                  colon == std::string_view::npos ? std::nullopt : number<int>(v.substr(colon + 1));
              if (!bank || !address || *bank < 0 || *address < 0 || *address > 63) return false;
              o.faults.stuckCellBank = *bank;
              o.faults.stuckCellAddress = *address;
              return true;
            }},
           {"--lose-user-save", nullptr, "saved user memory is lost at power-off",
            fault_switch(&Faults::userSaveLost)},
           {"--hard-fault", nullptr, "banks 224-225 hold a recorded hard fault",
            fault_switch(&Faults::hardFaultRecorded)},
       }},
      {"Serving",
       {
           {"--link", "PATH", "keep a symlink to the port here, also across replug",
            text(&Options::linkPath)},
           {"--log", "FILE", "write the exchange log (one line per command and reply) to FILE",
            text(&Options::logPath)},
           {"--seed", "N", "seed of noise and injected faults (default 1)", set(&Options::seed)},
       }},
  };
  return table;
}

const Option *find_option(std::string_view name) {
  for (const Section &section : sections())
    for (const Option &option : section.options)
      if (name == option.name) return &option;
  return nullptr;
}

}  // namespace

// A help request returns at once, so arguments after it are never checked. An option that takes a
// value always consumes the next argument, even one that starts with "--": "--log --seed" sets
// logPath to "--seed".
CommandLine parse_command_line(const std::vector<std::string> &arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &name = arguments[i];
    if (name == "--help" || name == "-h") {
      line.help = true;
      return line;
    }
    const Option *option = find_option(name);
    if (option == nullptr) {
      line.error = "unknown option " + name + " (see --help)";
      return line;
    }
    std::string_view value;
    if (option->argument != nullptr) {
      // The option is the last argument, so there is no value to consume.
      if (i + 1 >= arguments.size()) {
        line.error = name + " needs " + option->argument;
        return line;
      }
      value = arguments[++i];
    }
    // A switch gets an empty value here.
    if (!option->apply(line.options, value)) {
      line.error = "bad value for " + name + ": " + std::string(value);
      return line;
    }
  }
  return line;
}

std::string command_line_help() {
  std::string help =
      "Usage: u380-sim [OPTIONS]\n"
      "Serves a simulated U380-4K USB-to-BiSS interface with an encoder on a\n"
      "pseudo-terminal and prints its path; runs until interrupted.\n";
  // Pads the left column to 26 characters: "--rpm X" has 7 and gets 19 blanks, while a column of
  // 26 or more gets one blank.
  const auto line = [&help](const std::string &left, const std::string &text) {
    help += "  " + left + std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') + text + "\n";
  };
  for (const Section &section : sections()) {
    help += std::string("\n") + section.title + ":\n";
    for (const Option &option : section.options)
      line(std::string(option.name) + (option.argument ? std::string(" ") + option.argument : ""),
           option.help);
  }
  help += "\n";
  // --help is not in the table; parse_command_line checks for it before any lookup, so it is
  // listed here by hand.
  line("--help", "this text");
  help += "\nProfiles:";
  for (const std::string &name : profile_names()) help += " " + name;
  help += "\nSelf-calibration results:";
  for (const std::string &name : self_cal_outcome_names()) help += " " + name;
  help += "\n";
  return help;
}

}  // namespace sim
