/*
 * Gathers the serial ports that discovery should try and finds the processes holding a port. On
 * Linux, the ttys bound to the cdc_acm driver are read from sysfs. On Windows, the USBSER entries
 * are read from the registry. The paths listed in LUMIVATRA_PORTS are added on every platform. The
 * merged list is sorted as text and has duplicates removed. PortHolders resolves the port to its
 * real device before scanning /proc.
 */
#include "link/PortList.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <iterator>
#endif

namespace {

// Every tty whose device is bound to the cdc_acm driver, as "/dev/<name>".
QStringList CdcAcmDevices(const QString &sysfsRoot) {
  QStringList devices;
  // With an empty root, nothing is scanned, so the caller gets back only the extra paths.
  if (sysfsRoot.isEmpty()) return devices;
  const QDir ttyClass(sysfsRoot + QStringLiteral("/class/tty"));
  const QStringList names =
      ttyClass.entryList(QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot);
  for (const QString &name : names) {
    // Each tty's device/driver is a symbolic link whose last component names the driver. For
    // example, a link ending in drivers/cdc_acm gives "/dev/ttyACM0". A tty without such a link
    // gives an empty name and is skipped.
    const QFileInfo driver(ttyClass.filePath(name + QStringLiteral("/device/driver")));
    if (QFileInfo(driver.symLinkTarget()).fileName() == QLatin1String("cdc_acm"))
      devices << QStringLiteral("/dev/") + name;
  }
  return devices;
}

#ifdef Q_OS_WIN
// The texts of the values under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM whose name
// contains "USBSER" and whose text begins with "COM".
QStringList UsbSerialComPorts() {
  QStringList ports;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return ports;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    // nameLength counts characters and valueBytes counts bytes, as RegEnumValueW expects. A value
    // too long for either buffer does not return success, so it is skipped by the check below.
    DWORD nameLength = DWORD(std::size(name));
    wchar_t value[256];
    DWORD valueBytes = sizeof value;
    DWORD type = 0;
    const LONG result = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE *>(value), &valueBytes);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;
    const QString valueName = QString::fromWCharArray(name, int(nameLength));
    QString port = QString::fromWCharArray(value, int(valueBytes / sizeof(wchar_t)));
    // The byte count can include the terminating null. Cutting at the first null turns "COM3\0"
    // (10 bytes, 5 characters) into "COM3".
    port.truncate(port.indexOf(QChar(0)) < 0 ? port.size() : port.indexOf(QChar(0)));
    if (valueName.contains(QLatin1String("USBSER")) && port.startsWith(QLatin1String("COM"))) ports << port;
  }
  RegCloseKey(key);
  return ports;
}
#endif

}  // namespace

QStringList CandidatePorts(const QString &sysfsRoot, const QString &extraPorts) {
  QStringList ports = CdcAcmDevices(sysfsRoot);
  // The variable is split at ';' on Windows and ':' elsewhere. Empty pieces are dropped, so "a::b"
  // yields two paths.
  ports += extraPorts.split(QDir::listSeparator(), Qt::SkipEmptyParts);
  ports.sort();
  ports.removeDuplicates();
  return ports;
}

QStringList CandidatePorts() {
  const QString extraPorts = qEnvironmentVariable("LUMIVATRA_PORTS");
#ifdef Q_OS_WIN
  // The two sources are sorted together again because the delegated call sorted only its own part.
  QStringList ports = UsbSerialComPorts() + CandidatePorts(QString(), extraPorts);
  ports.sort();
  ports.removeDuplicates();
  return ports;
#elif defined(Q_OS_LINUX)
  return CandidatePorts(QStringLiteral("/sys"), extraPorts);
#else
  return CandidatePorts(QString(), extraPorts);
#endif
}

QList<TPortHolder> PortHolders(const QString &port) {
#ifdef Q_OS_LINUX
  // Resolves links to the device itself. A path that does not exist gives an empty name and an
  // empty list, without reading /proc.
  const QString device = QFileInfo(port).canonicalFilePath();
  return device.isEmpty() ? QList<TPortHolder>() : PortHoldersIn(QStringLiteral("/proc"), device);
#else
  Q_UNUSED(port);
  return {};
#endif
}
