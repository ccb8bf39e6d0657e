#include "operations/monitor/StatusOperations.h"

#include "link/U380_BiSS_bidirectional.h"

namespace {

// Register map of the NivUX status: family 3 reads a 32-bit word and a 10-register
// block, the other families a 16-bit word and a 7-register block.
struct TStatusMap {
  quint8 LiveWord;
  quint8 PersistentWord;
  bool PersistentInBank0;  // the 16-bit families keep the persistent word in bank 0
  quint8 WordLength;
  quint8 Block;
  quint8 BlockLength;
  quint8 LevelLength;     // the signal level follows the 2 temperature registers
  quint8 VelocityLength;  // and the velocity follows the signal level
};

constexpr TStatusMap Family3Map{0x4A, 0x58, false, 4, 0x4E, 10, 4, 4};
constexpr TStatusMap Family16Map{0x4A, 0x2C, true, 2, 0x4C, 7, 2, 2};

qint32 SignedValue(quint8 first, quint8 count) {
  const quint32 value = BufferValue(first, count);
  return count == 2 ? static_cast<qint16>(value) : static_cast<qint32>(value);
}

// Reads one item of the Dravo status into value; false when the read failed.
bool ReadItem(quint8 address, quint8 count, quint32 &value) {
  if (!ReadRegisters(address, count)) return false;
  value = BufferValue(0, count);
  return true;
}

}  // namespace

bool ReadNivUXStatus(quint8 family, bool persistent, TNivUXStatusRead &read) {
  const TStatusMap &map = family == FamilyNivUXBank2 ? Family3Map : Family16Map;
  // Any tool may have selected another bank since; its bytes are no status.
  if (persistent && map.PersistentInBank0 && SelectedBank != 0 && !WriteRegister(BankSelectRegister, 0))
    return false;
  if (!ReadRegisters(persistent ? map.PersistentWord : map.LiveWord, map.WordLength)) return false;
  read.Word = BufferValue(0, map.WordLength);
  if (!ReadRegisters(map.Block, map.BlockLength)) return false;
  read.Temperature = SignedValue(0, 2);
  read.SignalLevel = BufferValue(2, map.LevelLength);
  read.Velocity = static_cast<float>(SignedValue(2 + map.LevelLength, map.VelocityLength));
  return true;
}

bool ReadDravoStatus(TDravoStatusRead &read) {
  quint32 status = 0, temperature = 0, velocity = 0, level = 0, bbm = 0;
  if (!ReadItem(0x4A, 2, status) || !ReadItem(0x4C, 2, temperature) || !ReadItem(0x4E, 2, velocity) ||
      !ReadItem(0x51, 2, level) || !ReadItem(0x53, 1, bbm))
    return false;
  read.Status = static_cast<quint16>(status);
  read.TemperatureTenths = static_cast<qint16>(temperature);
  read.VelocityTenths = static_cast<qint16>(velocity);
  read.SignalLevel = static_cast<qint32>(level);
  read.Bbm = static_cast<quint8>(bbm);
  return true;
}
