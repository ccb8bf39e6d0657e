// The U380-4K's side of the conversation: each command's reply text.
#include "sim/Model.h"
#include "sim/PositionFrame.h"

#include <cmath>

namespace sim {

namespace {

constexpr char kVersion[] = "U380-4K BiSS C master V1.14";
// Returned by 'v' when the oldInterfaceVersion fault is set.
constexpr char kOldVersion[] = "U380-4K BiSS C master V0.02";
constexpr char kHex[] = "0123456789ABCDEF";

void append_hex(std::string &text, std::uint8_t byte) {
  text.push_back(kHex[byte >> 4]);
  text.push_back(kHex[byte & 0xF]);
}

// Only the last two decimal digits are kept: 7 gives "07" and 123 gives "23".
std::string two_digits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// n = 0 disables the check. n = 3 matches counts 3, 6, 9 and so on.
bool every_nth(unsigned n, int count) { return n != 0 && count % static_cast<int>(n) == 0; }

}  // namespace

// The command is carried out before any drop is decided, so a lost reply still leaves its effect.
// The random draws happen only when their probability is above zero, so a zero setting does not
// shift the seeded sequence.
std::optional<std::string> Model::respond(const Command &command) {
  std::string reply = execute(command);
  if (reply.empty()) return std::nullopt;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  if (every_nth(faults_.dropEveryNth, exchanges_)) return std::nullopt;
  if (!faults_.dropReplyTo.empty() && command.text == faults_.dropReplyTo) return std::nullopt;
  // execute has already counted this command, so dropReplyAt = 1 drops the reply to the first
  // command.
  if (faults_.dropReplyAt != 0 && exchanges_ == static_cast<int>(faults_.dropReplyAt)) return std::nullopt;
  if (faults_.dropProbability > 0 && chance(random_) < faults_.dropProbability) return std::nullopt;
  if (faults_.garbageProbability > 0 && chance(random_) < faults_.garbageProbability) {
    std::uniform_int_distribution<int> length(1, 24), printable('!', '~');
    // The garbage is 1-24 characters from '!' to '~', followed by a carriage return.
    reply.assign(static_cast<std::size_t>(length(random_)), ' ');
    for (char &c : reply) c = static_cast<char>(printable(random_));
    reply.push_back('\r');
  }
  return reply;
}

std::string Model::execute(const Command &command) {
  // Every command is counted before dispatch, including invalid ones, so 'r' includes itself.
  ++exchanges_;
  switch (command.kind) {
    case Command::Kind::Position:
      return positionReply();
    case Command::Kind::Read:
      return readReply(command.first, command.second);
    case Command::Kind::Write:
      return writeReply(command.first, command.second);
    case Command::Kind::Fill:
      return fillReply(command.first, command.second);
    case Command::Kind::Commit:
      return commitReply(command.first, command.second);
    case Command::Kind::DataLength:
      // Only lengths 1-8 are accepted. An out-of-range value answers "Error" and keeps the old
      // setting.
      if (command.first < 1 || command.first > 8) return "Error\r";
      dataLength_ = command.first;
      return "Data length " + std::to_string(dataLength_) + "\r";
    case Command::Kind::Frequency:
      if (command.first > 30) return "Error\r";
      frequencyCode_ = command.first;
      return "Frequency code " + two_digits(frequencyCode_) + "\r";
    case Command::Kind::Letter:
      return letterReply(command.letter);
    case Command::Kind::Invalid:
      return "Error\r";
  }
  return "Error\r";
}

std::string Model::letterReply(char letter) {
  switch (letter) {
    case 'v':
      return std::string(faults_.oldInterfaceVersion ? kOldVersion : kVersion) + "\r";
    case 'N':
      setSupply(true);
      return "Encoder power ON\r";
    case 'F':
      setSupply(false);
      return "Encoder power OFF\r";
    case 'i':
      // The answer follows encoderAnswers, so an unpowered, booting or absent encoder reports no
      // slave.
      return encoderAnswers() ? "84:20 BiSS slave 1\r" : "80:00 no slave\r";
    case 'm':
      return "Master: BiSS C bidirectional, clock code " + two_digits(frequencyCode_) + "\r";
    case 'b':
      return "Data length " + std::to_string(dataLength_) + "\r";
    case 'e':
      return "BiSS errors " + std::to_string(biSSTimeouts_) + "\r";
    case 't':
      return "Frames " + std::to_string(frames_) + "\r";
    case 's':
      return std::string("Supply ") + (supplyOn_ ? "ON" : "OFF") + "\r";
    case 'r':
      return "Requests " + std::to_string(exchanges_) + "\r";
    default:
      return "Error\r";
  }
}

// A timeout increments the count that 'e' reports. frames_ rises before the CRC check, so with
// crcErrorEveryNth = 5 the 5th, 10th, ... frames are corrupted.
std::string Model::positionReply() {
  if (!encoderAnswers()) {
    ++biSSTimeouts_;
    return "TIMEOUT\r";
  }
  ++frames_;
  // Noise blurs the whole count, so a reading just below zero is the previous turn.
  std::int64_t counts = reportedCounts();
  if (noiseSigma_ > 0) {
    std::normal_distribution<double> noise(0.0, noiseSigma_);
    counts += std::llround(noise(random_));
  }
  // Floor division makes a reading of -1 with 12 singleturn bits turn -1 at position 4095.
  const FrameContent content{
      profile_.multiturnBits, profile_.singleturnBits, static_cast<std::uint64_t>(turnsOf(counts)),
      withinTurn(counts),     faults_.frameError,      faults_.frameWarning};
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  const bool corrupt = every_nth(faults_.crcErrorEveryNth, frames_) ||
                       (faults_.crcErrorProbability > 0 && chance(random_) < faults_.crcErrorProbability);
  std::string reply = frame_text(content, corrupt);
  reply.push_back('\r');
  return reply;
}

// "0:00:" + hex; a read past register 0x7F gets "1:" + the bytes available + ":" + hex
// of the full length, the missing bytes as zeros.
std::string Model::readReply(int count, int address) {
  // The range check comes first, so a bad request answers "2" even when the encoder is absent.
  if (address > 127 || count < 1 || count > 64) return "2\r";
  if (!encoderAnswers()) {
    ++biSSTimeouts_;
    return "3\r";
  }
  refreshLive();
  // The debug bank is regenerated only when its banked registers are read while it is selected.
  if (registers_.selected() == kSensorDebugBank && address < RegisterSpace::kBankSize) refreshSensorDebug();
  // When four registers remain before the end and count is 8, the reply is "1:04:" followed by 16
  // hex digits, the last 8 being zeros.
  const int available = std::min(count, RegisterSpace::kRegisterCount - address);
  std::string reply = available == count ? "0:00:" : "1:" + two_digits(available) + ":";
  reply.reserve(reply.size() + 2 * static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i) append_hex(reply, i < available ? registers_.read(address + i) : 0);
  reply.push_back('\r');
  return reply;
}

std::string Model::writeReply(int value, int address) {
  if (address > 127) return "2\r";
  if (value > 255) return "Error\r";
  if (!encoderAnswers()) {
    ++biSSTimeouts_;
    return "3\r";
  }
  // A bank that refuses the write answers "1".
  return bissWrite(address, static_cast<std::uint8_t>(value)) == WriteResult::Ok ? "0\r" : "1\r";
}

std::string Model::fillReply(int index, int value) {
  // Filling needs no encoder, because the buffer belongs to the interface. Slots 0-63 hold the
  // next committed block.
  if (index > 63 || value > 255) return "1\r";
  writeBuffer_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
  return "0\r";
}

// Writes the buffer register by register; the first register that refuses ends the
// block (the registers before it keep their new values).
std::string Model::commitReply(int count, int address) {
  // Commit uses its own codes: "3" for a bad range, "4" for a timeout, "1" for overflow or
  // refusal, and "0:00" for success.
  if (address > 127 || count < 1 || count > 64) return "3\r";
  if (!encoderAnswers()) {
    ++biSSTimeouts_;
    return "4\r";
  }
  // A block that would run past the last register is refused before anything is written.
  if (address + count > RegisterSpace::kRegisterCount) return "1\r";
  for (int i = 0; i < count; ++i)
    if (bissWrite(address + i, writeBuffer_[static_cast<std::size_t>(i)]) != WriteResult::Ok) return "1\r";
  return "0:00\r";
}

}  // namespace sim
