#include "link/Serial_driver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <memory>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#endif

quint32 ReplyTimeoutMs = 400;
bool LogCommsEnabled = false;
QString CommLog;

namespace {

qint32 PortErrorStatus(QSerialPort::SerialPortError error) {
  return TransactPortErrorBase - static_cast<qint32>(error);
}

void AppendLog(const char *direction, const QByteArray &bytes) {
  CommLog += QLatin1String(direction);
  CommLog += QLatin1String(bytes);
  CommLog += QLatin1String("\r\n");
}

// Moves the bytes the port object already holds (taken by its reader while the
// event loop ran) to the end of reply.
void TakeBuffered(QSerialPort *port, QByteArray &reply) {
  const qint64 available = port->bytesAvailable();
  if (available <= 0) return;
  const qsizetype start = reply.size();
  reply.resize(start + available);
  const qint64 read = port->read(reply.data() + start, available);
  reply.resize(start + qMax<qint64>(read, 0));
}

bool IsComplete(const QByteArray &reply, quint32 expectedLength) {
  if (expectedLength == 0) return reply.contains('\r');
  return static_cast<quint64>(reply.size()) >= expectedLength;
}

int RemainingMs(const QDeadlineTimer &deadline) { return static_cast<int>(deadline.remainingTime()); }

#ifdef Q_OS_UNIX
// On Unix the exchange itself runs on the port's descriptor. QSerialPort's buffered
// write, its second poll per wait and its 32 KiB read reservation cost about a third
// more CPU time per exchange than the system calls themselves, and its wait spins
// until its deadline when a line hangs up without data (a closed pseudo-terminal
// shows only POLLHUP). QSerialPort still opens, configures, purges and closes the
// port, and its reader's bytes are taken first, so the order of bytes holds.

qint32 ErrnoStatus(int error, QSerialPort::SerialPortError otherwise) {
  const bool gone = error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
  return PortErrorStatus(gone ? QSerialPort::ResourceError : otherwise);
}

// Polls the descriptor for events until the deadline; the poll's result.
int PollUntil(pollfd &waited, const QDeadlineTimer &deadline) {
  int ready;
  do {
    waited.revents = 0;
    ready = ::poll(&waited, 1, RemainingMs(deadline));
  } while (ready < 0 && errno == EINTR);
  return ready;
}

qint32 WriteCommand(QSerialPort *port, const QByteArray &command) {
  const char *data = command.constData();
  qsizetype left = command.size();
  while (left > 0) {
    const ssize_t written = ::write(port->handle(), data, size_t(left));
    if (written > 0) {
      data += written;
      left -= written;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd waited{port->handle(), POLLOUT, 0};
      if (PollUntil(waited, QDeadlineTimer(ReplyTimeoutMs)) <= 0 || !(waited.revents & POLLOUT))
        return PortErrorStatus(QSerialPort::WriteError);
    } else if (written < 0 && errno != EINTR) {
      return ErrnoStatus(errno, QSerialPort::WriteError);
    }
  }
  return TransactOk;
}

// Waits for more bytes and appends them to reply. A hang-up ends the wait at once,
// but bytes that arrived before it are still taken.
qint32 ReceiveMore(QSerialPort *port, const QDeadlineTimer &deadline, QByteArray &reply) {
  pollfd waited{port->handle(), POLLIN, 0};
  const int ready = PollUntil(waited, deadline);
  if (ready == 0) return TransactTimeout;
  const bool hungUp = ready < 0 || (waited.revents & (POLLHUP | POLLERR | POLLNVAL));
  qsizetype received = 0;
  int readError = 0;
  if (waited.revents & POLLIN) {
    char chunk[512];
    for (;;) {
      const ssize_t read = ::read(port->handle(), chunk, sizeof chunk);
      if (read > 0) {
        reply.append(chunk, read);
        received += read;
        if (read == ssize_t(sizeof chunk)) continue;
      } else if (read < 0 && errno == EINTR) {
        continue;
      } else if (read < 0 && errno != EAGAIN) {
        readError = errno;
      }
      break;
    }
  }
  if (received > 0) return TransactOk;
  if (readError != 0) return ErrnoStatus(readError, QSerialPort::ReadError);
  return hungUp ? PortErrorStatus(QSerialPort::ResourceError) : TransactOk;
}
#else
// The port's last error as a status; a failure that left no error behind is a
// vanished device.
qint32 FailureStatus(const QSerialPort *port) {
  const auto error = port->error();
  return PortErrorStatus(error == QSerialPort::NoError ? QSerialPort::ResourceError : error);
}

qint32 WriteCommand(QSerialPort *port, const QByteArray &command) {
  if (port->error() != QSerialPort::NoError) port->clearError();
  if (port->write(command) != command.size()) return FailureStatus(port);
  const QDeadlineTimer deadline(ReplyTimeoutMs);
  while (port->bytesToWrite() > 0) {
    if (!port->waitForBytesWritten(RemainingMs(deadline))) return FailureStatus(port);
  }
  return TransactOk;
}

qint32 ReceiveMore(QSerialPort *port, const QDeadlineTimer &deadline, QByteArray &reply) {
  if (!port->waitForReadyRead(RemainingMs(deadline)))
    return port->error() == QSerialPort::TimeoutError ? TransactTimeout : FailureStatus(port);
  TakeBuffered(port, reply);
  return TransactOk;
}
#endif

// Qt reports a port this user may not open and one another program holds (its lock
// file, or its exclusive mode) alike, as a permission error; the file's access tells
// them apart.
TPortProblem OpenFailure(const QString &path, QSerialPort::SerialPortError error) {
  if (error == QSerialPort::DeviceNotFoundError || !QFileInfo::exists(path)) return TPortProblem::NotFound;
  if (error != QSerialPort::PermissionError) return TPortProblem::CannotOpen;
#ifdef Q_OS_UNIX
  if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0) return TPortProblem::PermissionDenied;
#endif
  return TPortProblem::InUse;
}

// Steps shared by Transact and ReceiveReply: collect bytes until the reply is
// complete, the time-out passes or the port fails; log what arrived.
qint32 CollectReply(QSerialPort *port, quint32 expectedLength, QByteArray &reply) {
  reply.resize(0);
  const QDeadlineTimer deadline(ReplyTimeoutMs);
  TakeBuffered(port, reply);
  qint32 status = TransactOk;
  while (!IsComplete(reply, expectedLength)) {
    status = ReceiveMore(port, deadline, reply);
    if (status != TransactOk) break;
  }
  if (LogCommsEnabled) AppendLog("RX:", reply);
  return status;
}

}  // namespace

qint32 Transact(TPortHandle port, const QByteArray &command, quint32 expectedLength, QByteArray &reply) {
  if (port == InvalidPortHandle) return TransactNoPort;
  if (!port->isOpen()) return PortErrorStatus(QSerialPort::NotOpenError);
  const qint32 written = WriteCommand(port, command);
  if (written != TransactOk) return written;
  if (LogCommsEnabled) AppendLog("TX:", command);
  return CollectReply(port, expectedLength, reply);
}

bool ReceiveReply(TPortHandle port, quint32 expectedLength, QByteArray &reply) {
  if (port == InvalidPortHandle || !port->isOpen()) return false;
  return CollectReply(port, expectedLength, reply) == TransactOk;
}

bool PurgePort(TPortHandle port) {
  if (port == InvalidPortHandle || !port->isOpen()) return false;
  return port->clear(QSerialPort::Input);
}

TPortHandle OpenPort(const QString &path, TPortProblem *problem) {
  // Set before open() so that opening fails when the line settings cannot be applied.
  auto port = std::make_unique<QSerialPort>();
  port->setPortName(path);
  port->setBaudRate(QSerialPort::Baud115200);
  port->setDataBits(QSerialPort::Data8);
  port->setParity(QSerialPort::NoParity);
  port->setStopBits(QSerialPort::OneStop);
  port->setFlowControl(QSerialPort::NoFlowControl);
  if (port->open(QIODevice::ReadWrite)) return port.release();
  if (problem != nullptr) *problem = OpenFailure(path, port->error());
  return InvalidPortHandle;
}

bool ClosePort(TPortHandle &port) {
  if (port == InvalidPortHandle) return false;
  port->close();
  delete port;
  port = InvalidPortHandle;
  return true;
}
