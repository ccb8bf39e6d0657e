#include "sim/Profiles.h"

#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr std::uint8_t kMakerId[] = {0x56, 0x4B};  // "VK" at 0x7E-0x7F: 0x4B56 read as a word

struct Firmware {
  unsigned major, minor, comm, svn;
};

// The maker writes the serial text in base 36; the BiSS serial number is its value.
std::uint32_t base36_value(std::string_view text) {
  std::uint32_t value = 0;
  for (const char c : text) {
    const unsigned digit = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
    value = value * 36 + digit;
  }
  return value;
}

void set_fixed_be(RegisterSpace &registers, int address, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    registers.setFixed(address + i, static_cast<std::uint8_t>(value >> (8 * (width - 1 - i))));
}

// 0x41-0x47 and 0x7E-0x7F, the BiSS standard part every encoder has.
void standard_registers(RegisterSpace &registers, const Profile &profile, std::uint32_t serial,
                        bool withDataSheet, std::uint8_t manufacturer0, std::uint8_t manufacturer1) {
  registers.setFixed(0x41, withDataSheet ? kEdsCommonBank : 0);
  registers.setFixed(0x42, 0x62);  // BP3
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
  registers.setFixedText(0x5C, serialText, 8);
  registers.setFixedText(0x64, partNumber, 0x77 - 0x64);
  registers.setFixed(0x77, marker);
  for (int address = 0x78; address <= 0x7D; ++address) registers.setFixed(address, 0);
}

void version_words(BankBytes &bank, int at, const Firmware &firmware) {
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
  bank[0x2E] = kWriteAllowed;
}

void data_sheet(RegisterSpace &registers, const Profile &profile, int userStart, int userEnd) {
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
  common[63] = byte_sum(common);

  const int s = profile.singleturnBits;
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

  for (int number = userStart; number <= userEnd; ++number) registers.addBank(number, BankRole::User);
}

// Error map of the 8-bit layout, banks 8-15, checksums in bank 0 registers 0x37-0x3E.
void error_map_8bit(RegisterSpace &registers) {
  BankBytes &bank0 = registers.bank(0)->ram;
  for (int k = 0; k < 8; ++k) {
    BankBytes &map = registers.addBank(8 + k, BankRole::ErrorMap).ram;
    for (int r = 0; r < 64; ++r) {
      const double angle = 2 * std::numbers::pi * (k * 64 + r) / 512.0;
      map[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(
          static_cast<std::int8_t>(std::lround(40 * std::sin(angle) + 12 * std::sin(3 * angle))));
    }
    bank0[static_cast<std::size_t>(0x37 + k)] = byte_sum(map, 0, 64);
  }
}

// Error map of the 16-bit layout, banks 8-23, checksums in bank 24 registers 0x00-0x0F.
void error_map_16bit(RegisterSpace &registers) {
  BankBytes &sums = registers.addBank(24, BankRole::ErrorMap).ram;
  for (int k = 0; k < 16; ++k) {
    BankBytes &map = registers.addBank(8 + k, BankRole::ErrorMap).ram;
    for (int i = 0; i < 32; ++i) {
      const double angle = 2 * std::numbers::pi * (k * 32 + i) / 512.0;
      put_be(map, 2 * i,
             static_cast<std::uint16_t>(
                 static_cast<std::int16_t>(std::lround(900 * std::sin(angle) - 250 * std::cos(2 * angle)))),
             2);
    }
    sums[static_cast<std::size_t>(k)] = byte_sum(map, 0, 64);
  }
}

// Sensor debug banks: 223 the read head's view, 224-225 the fault record.
void debug_banks(RegisterSpace &registers, int family, int codeLength) {
  BankBytes &view = registers.addBank(223, BankRole::Debug).ram;
  for (int sensor = 0; sensor < 56; ++sensor) {
    const double phase = 2 * std::numbers::pi * sensor / codeLength;
    view[static_cast<std::size_t>(sensor)] =
        static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(96 * std::sin(phase))));
  }
  if (family == 3) {
    put_be(view, 56, 0x5A3C, 2);
    put_be(view, 58, 0x1E47, 2);
    view[60] = 40;  // comparison level
    view[61] = 12;  // warning band
    view[62] = 9;   // decoding selector
  } else {
    view[53] = 5;  // selected decoding sensor
    put_be(view, 54, 0x5A3C, 2);
    put_be(view, 56, 0x1E47, 2);
    put_be(view, 58, 2750, 2);  // cycle time
    view[60] = 1;               // sensor resets
  }
  BankBytes &fault = registers.addBank(224, BankRole::Debug).ram;
  put_text(fault, 0, "NO FAULT RECORDED", 17);
  registers.addBank(225, BankRole::Debug);
}

void fix_checksum(RegisterSpace &registers, int number) {
  BankBytes &bank = registers.bank(number)->ram;
  bank[63] = byte_sum(bank);
}

Profile nivux_family2(RegisterSpace &registers) {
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
            .selfCalStatusAddress = 0x52};
  const std::string serial = "7K3M2Q";
  standard_registers(registers, p, base36_value(serial), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, serial, "QD049-R06-MT12-ST19", 2);
  BankBytes &bank0 = registers.addBank(0, BankRole::Configuration).ram;
  nivux_configuration(bank0);
  version_words(bank0, 0x2F, {2, 5, 8, 9570});
  put_text(registers.addBank(1, BankRole::Identification).ram, 0, "NX24-000731-A01B", 16);
  error_map_8bit(registers);
  debug_banks(registers, 2, 7);
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile nivux_family1(RegisterSpace &registers) {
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
            .selfCalStatusAddress = 0x52};
  const std::string serial = "5D8W1C";
  standard_registers(registers, p, base36_value(serial), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, serial, "QD080-P01-A12", 1);
  BankBytes &bank0 = registers.addBank(0, BankRole::Configuration).ram;
  nivux_configuration(bank0);
  put_be(bank0, 0x2F, 1, 2);  // earlier layout: the version words follow at 0x33
  version_words(bank0, 0x33, {2, 3, 8, 2589});
  debug_banks(registers, 1, 8);
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile nivux_family3(RegisterSpace &registers) {
  Profile p{.name = "nivux-b2",
            .family = 3,
            .multiturnBits = 16,
            .singleturnBits = 20,
            .live = LiveLayout::NivUX32,
            .configBank = 3,
            .writeProtectAddress = 0x3E,
            .multiturnPresetBank = 3,
            .multiturnPresetAddress = 0x14};
  const std::string serial = "NU24A0031";
  standard_registers(registers, p, base36_value("4A0031"), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, "", "NB150", 4);
  registers.addBank(0, BankRole::Configuration);
  BankBytes &ident = registers.addBank(2, BankRole::Identification).ram;
  put_text(ident, 0, serial, 16);
  put_text(ident, 20, "NU150-B2-R06-16-20", 20);
  put_be(ident, 40, 4, 2);
  put_be(ident, 42, 2, 2);
  put_be(ident, 44, 0, 2);
  put_be(ident, 46, 10234, 4);
  put_be(ident, 50, 0x5A17C0DE, 4);
  ident[63] = byte_sum(ident);
  BankBytes &config = registers.addBank(3, BankRole::Configuration).ram;
  put_be(config, 0x04, 16, 4);
  put_be(config, 0x08, 200, 4);
  put_be(config, 0x0C, 8, 4);
  config[0x18] = 10;
  config[0x3E] = kWriteAllowed;
  BankBytes &calibration = registers.addBank(4, BankRole::Configuration).ram;
  put_be(calibration, 0x04, 360, 2);
  calibration[0x0C] = 10;
  error_map_16bit(registers);
  debug_banks(registers, 3, 9);
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile dravo(RegisterSpace &registers) {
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
            .selfCalStatusAddress = 0x50};
  const std::string serial = "9F2K7T";
  standard_registers(registers, p, base36_value(serial), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, serial, "KX064-SC-M12-24", 3);
  BankBytes &bank0 = registers.addBank(0, BankRole::Configuration).ram;
  bank0[0x2E] = kWriteAllowed;
  version_words(bank0, 0x2F, {1, 2, 0, 300});
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile zt(RegisterSpace &registers) {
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
            .selfCalStatusAddress = 0x52};
  const std::string serial = "3ZT0K8";
  standard_registers(registers, p, base36_value(serial), true, kMakerId[0], kMakerId[1]);
  maker_block(registers, serial, "ZT50-1025-M13", 2);
  BankBytes &bank0 = registers.addBank(0, BankRole::Configuration).ram;
  nivux_configuration(bank0);
  version_words(bank0, 0x2F, {2, 4, 9, 8120});
  data_sheet(registers, p, kFirstUserBank, kLastUserBank);
  return p;
}

Profile device_id(RegisterSpace &registers) {
  Profile p{.name = "devid", .family = 6, .multiturnBits = 12, .singleturnBits = 13};
  standard_registers(registers, p, 0x00C0FFEE, false, kMakerId[0], kMakerId[1]);
  registers.setFixedText(0x78, "VX27", 4);
  registers.setFixed(0x7C, 0xC0);
  registers.setFixed(0x7D, 0xC3);
  // Register 0x00: singleturn code 3 (16 - 3 = 13 bits), multiturn code 2 (12 bits).
  registers.addBank(0, BankRole::Configuration).ram[0] = (2 << 5) | 3;
  return p;
}

Profile foreign(RegisterSpace &registers) {
  Profile p{.name = "foreign", .family = 0, .multiturnBits = 0, .singleturnBits = 24};
  standard_registers(registers, p, 0x12345678, true, 0x69, 0x43);
  registers.addBank(0, BankRole::Configuration);
  data_sheet(registers, p, kFirstUserBank, kFirstUserBank + 1);
  return p;
}

}  // namespace

std::vector<std::string> profile_names() {
  return {"nivux", "nivux-v1", "nivux-b2", "dravo", "zt", "devid", "foreign", "none"};
}

std::optional<Profile> build_profile(std::string_view name, RegisterSpace &registers) {
  Profile profile;
  if (name == "nivux")
    profile = nivux_family2(registers);
  else if (name == "nivux-v1")
    profile = nivux_family1(registers);
  else if (name == "nivux-b2")
    profile = nivux_family3(registers);
  else if (name == "dravo")
    profile = dravo(registers);
  else if (name == "zt")
    profile = zt(registers);
  else if (name == "devid")
    profile = device_id(registers);
  else if (name == "foreign")
    profile = foreign(registers);
  else if (name == "none") {
    profile = nivux_family2(registers);
    profile.name = "none";
    profile.encoderPresent = false;
  } else {
    return std::nullopt;
  }
  for (const auto &[number, bank] : registers.banks())
    if (bank.role == BankRole::Configuration) fix_checksum(registers, number);
  registers.commitAsFactory();
  registers.select(0);
  return profile;
}

}  // namespace sim
