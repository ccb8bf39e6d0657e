/*
 * Builds each simulated encoder kind by filling a Profile and the RegisterSpace it describes:
 * fixed registers, configuration, identification, data-sheet, error-map and debug banks. Each
 * builder applies the Variant first, so overridden firmware, part number, bank count or
 * singleturn-only setting flow into every register written after it. build_profile looks the name
 * up in kKinds and runs the builder. It then adds reserved banks up to lastBank and recomputes the
 * configuration checksums. Last, it commits the result as the factory state and selects bank 0.
 */
#include "sim/Profiles.h"

#include "sim/DebugView.h"

#include <charconv>
#include <stdexcept>

namespace sim {

namespace {

constexpr std::uint8_t kMakerId[] = {0x56, 0x4B};  // "VK" at 0x7E-0x7F: 0x4B56 read as a word
// The part number gets 19 bytes, 0x64 to 0x76.
constexpr int kFixedPartLength = 0x77 - 0x64;      // the marker at 0x77 ends the part number
// The bank-2 part number occupies bytes 20 to 39 of the identification bank.
constexpr int kBank2PartLength = 20;

// The maker writes the serial text in base 36; the BiSS serial number is its value.
std::uint32_t base36_value(std::string_view text) {
  // Expects digits and upper-case letters, with 'A' worth 10; for example "1Z" gives 1 x 36 + 35 =
  // 71. Six digits always fit in 32 bits, since 36^6 is about 2.18e9, while longer texts wrap
  // modulo 2^32.
  std::uint32_t value = 0;
  for (const char c : text) {
    const unsigned digit = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
    value = value * 36 + digit;
  }
  return value;
}

// Most significant byte first: a 4-byte serial at 0x44 puts bits 31-24 in 0x44 and bits 7-0 in
// 0x47.
void set_fixed_be(RegisterSpace &registers, int address, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    registers.setFixed(address + i, static_cast<std::uint8_t>(value >> (8 * (width - 1 - i))));
}

// The variant replaces what the kind would have; the kind's registers must hold it.
void apply_variant(const Variant &variant, Profile &p) {
  // Only the fields the variant sets override the kind's values. The checks below then run on the
  // merged result, so a kind's own defaults must pass them too.
  if (variant.firmware) p.firmware = *variant.firmware;
  if (variant.partNumber) p.partNumber = *variant.partNumber;
  if (variant.lastBank) p.lastBank = *variant.lastBank;
  if (variant.singleturnOnly) p.multiturnBits = 0;

  const std::size_t partLength = p.family == 3 ? kBank2PartLength : kFixedPartLength;
  if (p.partNumber.size() > partLength)
    throw std::invalid_argument("part number longer than " + std::to_string(partLength) + " characters");
  const Firmware &f = p.firmware;
  // svn is left unchecked for family 3 because that kind stores it in four bytes of the
  // identification bank.
  if (f.major > 0xFFFF || f.minor > 0xFFFF || f.comm > 0xFFFF || (p.family != 3 && f.svn > 0xFFFF))
    throw std::invalid_argument("firmware version numbers do not fit the version words");
  if (p.lastBank < 0 || p.lastBank > 127) throw std::invalid_argument("last bank must lie in 0 to 127");
}

// 0x41-0x47 and 0x7E-0x7F, the BiSS standard part every encoder has.
void standard_registers(RegisterSpace &registers, const Profile &profile, std::uint32_t serial,
                        bool withDataSheet, std::uint8_t manufacturer0, std::uint8_t manufacturer1) {
  // Register 0x41 names the data-sheet common bank, or 0 when the kind has no data sheet.
  registers.setFixed(0x41, withDataSheet ? kEdsCommonBank : 0);
  registers.setFixed(0x42, 0x62);  // BP3
  // The total position width, for example 12 + 19 = 31 for nivux.
  registers.setFixed(0x43, static_cast<std::uint8_t>(profile.multiturnBits + profile.singleturnBits));
  set_fixed_be(registers, 0x44, serial, 4);
  registers.setFixed(0x7E, manufacturer0);
  registers.setFixed(0x7F, manufacturer1);
}

// The maker's block in the fixed registers: serial text, part number, version marker.
// The part number is padded with blanks and the marker at 0x77 and the first device-ID
// byte at 0x78 are control characters, so neither adds a character to the text.
void maker_block(RegisterSpace &registers, std::string_view serialText, std::string_view partNumber,
                 std::uint8_t marker) {
  // The serial text fills 8 bytes, 0x5C to 0x63, directly below the part number.
  registers.setFixedText(0x5C, serialText, 8);
  registers.setFixedText(0x64, partNumber, kFixedPartLength);
  registers.setFixed(0x77, marker);
  for (int address = 0x78; address <= 0x7D; ++address) registers.setFixed(address, 0);
}

void version_words(BankBytes &bank, int at, const Firmware &firmware) {
  // Four big-endian 16-bit words fill eight bytes; at 0x2F they run to 0x36.
  put_be(bank, at, firmware.major, 2);
  put_be(bank, at + 2, firmware.minor, 2);
  put_be(bank, at + 4, firmware.comm, 2);
  put_be(bank, at + 6, firmware.svn, 2);
}

// Layout of the NivUX configuration bank 0 (also used by the ZT kind).
void nivux_configuration(BankBytes &bank) {
  put_be(bank, 0x04, 16, 4);   // position filter value
  put_be(bank, 0x08, 200, 4);  // position filter speed
  put_be(bank, 0x0C, 8, 4);    // velocity filter value
  put_be(bank, 0x10, 100, 4);  // velocity filter speed
  bank[0x18] = 10;             // multiturn error arc
  put_be(bank, 0x19, 360, 2);  // self-calibration arc length
  bank[0x21] = 10;             // self-calibration time-out
  // Both kinds that use this layout keep their write-protect byte at 0x2E, the profile's
  // writeProtectAddress.
  bank[0x2E] = kWriteAllowed;
}

void data_sheet(RegisterSpace &registers, const Profile &profile, int userStart, int userEnd) {
  // The common bank records the range of user banks and points to the profile bank at byte 20.
  BankBytes &common = registers.addBank(kEdsCommonBank, BankRole::DataSheet).ram;
  common[0] = 1;  // EDS version
  common[1] = 2;  // banks
  common[2] = static_cast<std::uint8_t>(userStart);
  common[3] = static_cast<std::uint8_t>(userEnd);
  common[4] = 100;  // 10 MHz maximum clock
  common[5] = 4;    // 1 µs minimum time-out
  common[6] = 80;   // 20 µs maximum time-out
  common[11] = 40;  // 10 µs minimum cycle
  common[12] = 8;   // 2 µs processing time
  common[13] = 2;
  put_be(common, 14, 150, 2);  // power-on delay in ms
  common[16] = 1;
  common[17] = 1;
  common[20] = kEdsProfileBank;
  common[21] = static_cast<std::uint8_t>(profile.multiturnBits + profile.singleturnBits);
  common[22] = 0;
  common[23] = 0x21;  // CRC polynomial 0x43 = 2 * 0x21 + 1
  common[52] = 0;
  // The checksum goes in byte 63 after every other field, so changing any field later means
  // computing it again.
  common[63] = byte_sum(common);

  const int s = profile.singleturnBits;
  // Above 6 singleturn bits the fine part takes 6 bits and the rest is coarse: 19 bits give 13
  // coarse and 6 fine, while 5 bits give 5 coarse and 0 fine.
  const int coarse = s > 6 ? s - 6 : s;
  const int fine = s - coarse;
  BankBytes &bp3 = registers.addBank(kEdsProfileBank, BankRole::DataSheet).ram;
  bp3[0] = 1;
  bp3[1] = 1;
  bp3[2] = 0x00;
  bp3[3] = 0x62;
  bp3[4] = 1;  // nError bit present
  bp3[5] = 1;  // nWarning bit present
  bp3[6] = 150;
  bp3[8] = profile.family == 5 ? 2 : 1;  // linear or rotary
  bp3[9] = 1;
  bp3[10] = static_cast<std::uint8_t>(profile.multiturnBits);
  bp3[12] = static_cast<std::uint8_t>(coarse);
  bp3[14] = static_cast<std::uint8_t>(fine);
  // The resolutions are powers of two of the bit counts, for example 1 << 12 = 4096 turns; a
  // singleturn-only variant records 1.
  put_be(bp3, 16, std::uint64_t{1} << profile.multiturnBits, 4);
  put_be(bp3, 20, std::uint64_t{1} << coarse, 4);
  put_be(bp3, 24, std::uint64_t{1} << fine, 4);
  put_be(bp3, 28, 0x21, 4);
  put_be(bp3, 36, 20, 2);  // absolute accuracy, half counts
  put_be(bp3, 38, 4, 2);
  put_be(bp3, 40, 10, 2);
  put_be(bp3, 42, 2, 2);
  put_be(bp3, 44, 12000, 2);  // rpm
  put_be(bp3, 46, 50000, 2);
  put_be(bp3, 48, 233, 2);  // -40 °C in kelvin
  put_be(bp3, 50, 378, 2);  // 105 °C
  put_be(bp3, 52, 4500, 2);
  put_be(bp3, 54, 30000, 2);
  put_be(bp3, 56, 150, 2);
  bp3[63] = byte_sum(bp3);

  // User banks are added after the two data-sheet banks, one for each number in the inclusive
  // range.
  for (int number = userStart; number <= userEnd; ++number) registers.addBank(number, BankRole::User);
}

// Sensor debug banks: 223 the read head's view (filled when read), 224-225 the fault record.
void debug_banks(RegisterSpace &registers, Profile &profile) {
  // The flag lets the model fill bank 223 when it is read; the fault record starts in its not-set
  // state.
  profile.sensorDebug = true;
  registers.addBank(kSensorDebugBank, BankRole::Debug);
  for (const int number : kFaultRecordBanks) registers.addBank(number, BankRole::Debug);
  write_fault_record(registers, false);
}

void error_map(RegisterSpace &registers, Profile &profile, const ErrorMapLayout &layout) {
  // The layout is kept in the profile so the model can use it after the banks are built.
  profile.errorMap = layout;
  build_error_map(registers, layout);
}

Profile nivux_family2(RegisterSpace &registers, const Variant &variant) {
  Profile p{.name = "nivux",
            .family = 2,
            .multiturnBits = 12,
            .singleturnBits = 19,
            .live = LiveLayout::NivUX16,
            .configBank = 0,
            .writeProtectAddress = 0x2E,
            .multiturnPresetBank = 0,
            .multiturnPresetAddress = 0x14,
            .persistentBank = 0,
            .persistentAddress = 0x2C,
            .selfCalStatusAddress = 0x52,
            .firmware = {2, 5, 8, 9570},
            .partNumber = "QD049-R06-MT12-ST19"};
  // Runs first so the variant's part number, firmware and widths reach the registers below.
  apply_variant(variant, p);
  const std::string serial = "7K3M2Q";
  standard_registers(registers, p, base36_value(serial), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, serial, p.partNumber, 2);
  BankBytes &bank0 = registers.addBank(0, BankRole::Configuration).ram;
  nivux_configuration(bank0);
  version_words(bank0, 0x2F, p.firmware);
  put_text(registers.addBank(1, BankRole::Identification).ram, 0, "NX24-000731-A01B", 16);
  // The 8-bit map depends on the firmware minor version, so a variant firmware changes the map
  // banks; nivux-map4 relies on this.
  error_map(registers, p, error_map_8bit(p.firmware.minor));
  debug_banks(registers, p);
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile nivux_family1(RegisterSpace &registers, const Variant &variant) {
  Profile p{.name = "nivux-v1",
            .family = 1,
            .multiturnBits = 12,
            .singleturnBits = 17,
            .live = LiveLayout::NivUX16,
            .configBank = 0,
            .writeProtectAddress = 0x2E,
            .multiturnPresetBank = 0,
            .multiturnPresetAddress = 0x14,
            .persistentBank = 0,
            .persistentAddress = 0x2C,
            .selfCalStatusAddress = 0x52,
            .firmware = {2, 3, 8, 2589},
            .partNumber = "QD080-P01-A12"};
  apply_variant(variant, p);
  const std::string serial = "5D8W1C";
  standard_registers(registers, p, base36_value(serial), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, serial, p.partNumber, 1);
  BankBytes &bank0 = registers.addBank(0, BankRole::Configuration).ram;
  nivux_configuration(bank0);
  // In this layout 0x2F holds 1 and the version words start four bytes later, at 0x33 to 0x3A.
  put_be(bank0, 0x2F, 1, 2);  // earlier layout: the version words follow at 0x33
  version_words(bank0, 0x33, p.firmware);
  debug_banks(registers, p);
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile nivux_family3(RegisterSpace &registers, const Variant &variant) {
  Profile p{.name = "nivux-b2",
            .family = 3,
            .multiturnBits = 16,
            .singleturnBits = 20,
            .live = LiveLayout::NivUX32,
            .configBank = 3,
            .writeProtectAddress = 0x3E,
            .multiturnPresetBank = 3,
            .multiturnPresetAddress = 0x14,
            .firmware = {4, 2, 0, 10234},
            .partNumber = "NU150-B2-R06-16-20"};
  apply_variant(variant, p);
  const std::string serial = "NU24A0031";
  // Only the last six characters of the serial text become the BiSS serial number; the full text
  // goes into bank 2.
  standard_registers(registers, p, base36_value("4A0031"), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, "", "NB150", 4);  // 0x77 = 4 and no known prefix: the bank-2 block
  // Bank 0 exists but stays empty; this kind's settings live in banks 3 and 4.
  registers.addBank(0, BankRole::Configuration);
  BankBytes &ident = registers.addBank(2, BankRole::Identification).ram;
  put_text(ident, 0, serial, 16);
  put_text(ident, 20, p.partNumber, kBank2PartLength);
  put_be(ident, 40, p.firmware.major, 2);
  put_be(ident, 42, p.firmware.minor, 2);
  put_be(ident, 44, p.firmware.comm, 2);
  // svn takes four bytes, 46 to 49, unlike the 16-bit words of the other kinds.
  put_be(ident, 46, p.firmware.svn, 4);
  put_be(ident, 50, 0x5A17C0DE, 4);
  // The checksum comes after all identification fields are written.
  ident[63] = byte_sum(ident);
  BankBytes &config = registers.addBank(3, BankRole::Configuration).ram;
  put_be(config, 0x04, 16, 4);
  put_be(config, 0x08, 200, 4);
  put_be(config, 0x0C, 8, 4);
  config[0x18] = 10;
  // The write-protect byte sits at 0x3E here, matching this profile's writeProtectAddress.
  config[0x3E] = kWriteAllowed;
  BankBytes &calibration = registers.addBank(4, BankRole::Configuration).ram;
  put_be(calibration, 0x04, 360, 2);
  calibration[0x0C] = 10;
  error_map(registers, p, error_map_16bit());
  debug_banks(registers, p);
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile dravo(RegisterSpace &registers, const Variant &variant) {
  Profile p{.name = "dravo",
            .family = 4,
            .multiturnBits = 16,
            .singleturnBits = 19,
            .live = LiveLayout::Dravo,
            .configBank = 0,
            .writeProtectAddress = 0x2E,
            .multiturnPresetBank = 0,
            .multiturnPresetAddress = 0x04,
            .persistentBank = 0,
            .persistentAddress = 0x2C,
            .signalBase = 6400,
            .signalEccentricity = 0.1,
            .signalPhaseDeg = 120,
            .selfCalStatusAddress = 0x50,
            .firmware = {1, 2, 0, 300},
            .partNumber = "KX064-SC-M12-24"};
  apply_variant(variant, p);
  const std::string serial = "9F2K7T";
  standard_registers(registers, p, base36_value(serial), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, serial, p.partNumber, 3);
  // Only the write-protect byte and the version words are set; this kind gets no error map or
  // debug banks.
  BankBytes &bank0 = registers.addBank(0, BankRole::Configuration).ram;
  bank0[0x2E] = kWriteAllowed;
  version_words(bank0, 0x2F, p.firmware);
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile zt(RegisterSpace &registers, const Variant &variant) {
  Profile p{.name = "zt",
            .family = 5,
            .multiturnBits = 12,
            .singleturnBits = 13,
            .live = LiveLayout::NivUX16,
            .configBank = 0,
            .writeProtectAddress = 0x2E,
            .multiturnPresetBank = 0,
            .multiturnPresetAddress = 0x14,
            .persistentBank = 0,
            .persistentAddress = 0x2C,
            .signalBase = 1800,
            .selfCalStatusAddress = 0x52,
            .firmware = {2, 4, 9, 8120},
            .partNumber = "ZT50-1025-M13"};
  apply_variant(variant, p);
  const std::string serial = "3ZT0K8";
  standard_registers(registers, p, base36_value(serial), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, serial, p.partNumber, 2);
  BankBytes &bank0 = registers.addBank(0, BankRole::Configuration).ram;
  nivux_configuration(bank0);
  version_words(bank0, 0x2F, p.firmware);
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile device_id(RegisterSpace &registers, const Variant &variant) {
  // lastBank 0 leaves bank 0 as the only bank, and no data sheet is built, so register 0x41 reads
  // 0.
  Profile p{.name = "devid", .family = 6, .multiturnBits = 12, .singleturnBits = 13, .lastBank = 0};
  apply_variant(variant, p);
  standard_registers(registers, p, 0x00C0FFEE, false, kMakerId[0], kMakerId[1]);
  // The text fills 0x78 to 0x7B, and the two bytes after it complete the device-ID block up to
  // 0x7D.
  registers.setFixedText(0x78, "VX27", 4);
  registers.setFixed(0x7C, 0xC0);
  registers.setFixed(0x7D, 0xC3);
  // Register 0x00: singleturn code 3 (16 - 3 = 13 bits), multiturn code 2 (12 bits).
  registers.addBank(0, BankRole::Configuration).ram[0] = (2 << 5) | 3;
  return p;
}

Profile foreign(RegisterSpace &registers, const Variant &variant) {
  // A different manufacturer ID, a single bank 0 and a data sheet with two user banks.
  Profile p{.name = "foreign", .family = 0, .multiturnBits = 0, .singleturnBits = 24};
  apply_variant(variant, p);
  standard_registers(registers, p, 0x12345678, true, 0x69, 0x43);
  registers.addBank(0, BankRole::Configuration);
  data_sheet(registers, p, kFirstUserBank, kFirstUserBank + 1);
  return p;
}

// Variations of the NivUX kind that the variant could also give, under names of their own
// so that `lumivatra --simulate` reaches them.
Profile nivux_singleturn(RegisterSpace &registers, Variant variant) {
  // A default part number is used only when the variant gives none, while singleturn-only is
  // always forced.
  if (!variant.partNumber) variant.partNumber = "QD049-R06-ST19";
  variant.singleturnOnly = true;
  Profile p = nivux_family2(registers, variant);
  p.name = "nivux-st";
  return p;
}

Profile nivux_four_bank_map(RegisterSpace &registers, Variant variant) {
  // A firmware with minor version 2 feeds error_map_8bit unless the variant brings its own
  // firmware.
  if (!variant.firmware) variant.firmware = Firmware{2, 2, 8, 2589};
  Profile p = nivux_family2(registers, variant);
  p.name = "nivux-map4";
  return p;
}

Profile absent(RegisterSpace &registers, const Variant &variant) {
  // Same registers as nivux; only the name and the present flag differ.
  Profile p = nivux_family2(registers, variant);
  p.name = "none";
  p.encoderPresent = false;
  return p;
}

// build takes the Variant by const reference, so the two builders that take a copy to change are
// wrapped in lambdas.
struct Kind {
  const char *name;
  Profile (*build)(RegisterSpace &, const Variant &);
};

const Kind kKinds[] = {
    {"nivux", nivux_family2},
    {"nivux-v1", nivux_family1},
    {"nivux-b2", nivux_family3},
    {"nivux-st", [](RegisterSpace &r, const Variant &v) { return nivux_singleturn(r, v); }},
    {"nivux-map4", [](RegisterSpace &r, const Variant &v) { return nivux_four_bank_map(r, v); }},
    {"dravo", dravo},
    {"zt", zt},
    {"devid", device_id},
    {"foreign", foreign},
    {"none", absent},
};

void fix_checksum(RegisterSpace &registers, int number) {
  // Called only with numbers taken from registers.banks(), so the bank exists.
  BankBytes &bank = registers.bank(number)->ram;
  bank[63] = byte_sum(bank);
}

}  // namespace

std::optional<Firmware> parse_firmware(std::string_view text) {
  // Accepts exactly four unsigned decimal numbers joined by dots: "2.5.8.9570" gives {2, 5, 8,
  // 9570}. "2.5.8", a sign, a trailing character or a value too large for unsigned gives nullopt.
  unsigned parts[4] = {};
  const char *at = text.data();
  const char *end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') return std::nullopt;
      ++at;
    }
    const auto [next, error] = std::from_chars(at, end, parts[i]);
    if (error != std::errc{}) return std::nullopt;
    at = next;
  }
  // from_chars stops at the first non-digit, so leftover text means the input was not a bare
  // version.
  if (at != end) return std::nullopt;
  return Firmware{parts[0], parts[1], parts[2], parts[3]};
}

std::vector<std::string> profile_names() {
  std::vector<std::string> names;
  // Names come out in the order of kKinds.
  for (const Kind &kind : kKinds) names.emplace_back(kind.name);
  return names;
}

std::optional<Profile> build_profile(std::string_view name, RegisterSpace &registers,
                                     const Variant &variant) {
  const Kind *kind = nullptr;
  // The loop does not stop at the first match, but names in kKinds are distinct, so at most one
  // matches.
  for (const Kind &candidate : kKinds)
    if (name == candidate.name) kind = &candidate;
  // An unknown name returns before any register is touched.
  if (kind == nullptr) return std::nullopt;
  Profile profile = kind->build(registers, variant);
  // Fills any gap from 0 to lastBank with reserved banks, so each of these banks exists
  // afterwards.
  for (int number = 0; number <= profile.lastBank; ++number)
    if (!registers.hasBank(number)) registers.addBank(number, BankRole::Reserved);
  for (const auto &[number, bank] : registers.banks())
    if (bank.role == BankRole::Configuration) fix_checksum(registers, number);
  // Stores the current RAM as the factory state.
  registers.commitAsFactory();
  // Bank 0 is selected last, after the builders' bank additions.
  registers.select(0);
  return profile;
}

}  // namespace sim
