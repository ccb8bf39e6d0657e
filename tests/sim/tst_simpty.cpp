// The simulator served on a real pseudo-terminal, talked to as a serial client would.
#include "sim/PtyServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>

namespace {

// A raw serial client on the pty; `exchange` writes a command and reads up to `replies`
// carriage returns (or until 2 s pass, so a broken server fails the test rather than hangs).
class Client {
 public:
  // O_NOCTTY keeps the pty from becoming the test's controlling terminal. A failed open leaves fd_
  // negative, which isOpen reports and the destructor skips.
  explicit Client(const std::string &path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {
    if (fd_ < 0) return;
    termios tio{};
    tcgetattr(fd_, &tio);
    // cfmakeraw turns off echo and line editing, so carriage returns reach the server unchanged
    // and replies arrive byte for byte.
    cfmakeraw(&tio);
    tcsetattr(fd_, TCSANOW, &tio);
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool isOpen() const { return fd_ >= 0; }
  bool send(const std::string &bytes) {
    // A short write counts as failure, as does a write to a pty the server has closed.
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Reads until `replies` carriage returns arrived; false on a read error or hang-up.
  bool receive(std::string &reply, int replies = 1) {
    reply.clear();
    // The count covers the whole reply so far, so several replies that arrive in one read satisfy
    // several carriage returns at once.
    while (std::count(reply.begin(), reply.end(), '\r') < replies) {
      pollfd fd{fd_, POLLIN, 0};
      // poll returns zero on the 2 s timeout and a negative value on error; either ends the wait.
      if (::poll(&fd, 1, 2000) <= 0) return false;
      char chunk[256];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      // A read of zero or less means the server side has hung up.
      if (n <= 0) return false;
      reply.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
  }
  std::string exchange(const std::string &command, int replies = 1) {
    std::string reply;
    // "<failed>" stands for any send or receive failure, so tests can compare it like a reply.
    if (!send(command) || !receive(reply, replies)) return "<failed>";
    return reply;
  }

 private:
  int fd_;
};

}  // namespace

class TestSimPty : public QObject {
  Q_OBJECT
 private slots:
  void exchangesOverThePty();
  void splitAndBackToBack();
  void clientReopens();
  void unplugAndReplug();
  void unplugAfterExchanges();
  void unknownProfileIsRefused();
  void exchangeLog();
  void logEscapes();
  void optionsReachTheEncoder();
};

void TestSimPty::exchangesOverThePty() {
  sim::PtyServer server(sim::Options{.profile = "nivux"});
  std::string error;
  QVERIFY2(server.start(&error), error.c_str());
  // withModel runs the lambda on the server's model, so this state is set before the client sends
  // anything.
  server.withModel([](sim::Model &m) { m.setPosition(5, 123456); });
  Client client(server.portPath());
  QVERIFY(client.isOpen());
  QCOMPARE(client.exchange("4"), std::string("0053C48190000000\r"));
  // Addresses in commands are decimal: 066 is register 0x42, so its data-sheet value 0x62 comes
  // back.
  QCOMPARE(client.exchange("R01:066"), std::string("0:00:62\r"));
  QVERIFY(client.exchange("v").rfind("U380-4K", 0) == 0);
  // Each command together with its reply counts as one exchange.
  QCOMPARE(server.exchanges(), std::size_t{3});
}

void TestSimPty::splitAndBackToBack() {
  // With replyPieces set to 3, the server sends each reply in pieces, so receive must join the
  // chunks.
  sim::PtyServer server(sim::Options{.faults = {.replyPieces = 3}});
  QVERIFY(server.start());
  Client client(server.portPath());
  // The command itself arrives in pieces too; the reply is whole only with its last piece.
  QVERIFY(client.send("R0"));
  QVERIFY(client.send("1:06"));
  std::string reply;
  QVERIFY(client.send("6"));
  QVERIFY(client.receive(reply));
  QCOMPARE(reply, std::string("0:00:62\r"));
  // Two commands in one write give two replies, read together by waiting for two carriage returns.
  QCOMPARE(client.exchange("R01:066R01:065", 2), std::string("0:00:62\r0:00:28\r"));
}

void TestSimPty::clientReopens() {
  sim::PtyServer server(sim::Options{});
  QVERIFY(server.start());
  {
    Client first(server.portPath());
    QCOMPARE(first.exchange("R01:066"), std::string("0:00:62\r"));
  }
  Client second(server.portPath());
  QCOMPARE(second.exchange("R01:066"), std::string("0:00:62\r"));
}

void TestSimPty::unplugAndReplug() {
  QTemporaryDir dir;
  const std::string link = dir.filePath("u380").toStdString();
  // With linkPath set, portPath reports the link rather than the pty device.
  sim::PtyServer server(sim::Options{.linkPath = link});
  QVERIFY(server.start());
  QCOMPARE(server.portPath(), link);
  Client client(link);
  QCOMPARE(client.exchange("R01:066"), std::string("0:00:62\r"));

  server.unplug();
  QVERIFY(!server.plugged());
  QVERIFY(!QFileInfo::exists(QString::fromStdString(link)));
  std::string reply;
  const bool writeFailed = !client.send("R01:066");
  // After an unplug, a write may still be buffered. Either the write fails or no reply arrives
  // within the timeout, and the next write must fail.
  QVERIFY(writeFailed || !client.receive(reply));
  QVERIFY(!client.send("R01:066"));

  QVERIFY(server.replug());
  Client again(link);
  QVERIFY(again.isOpen());
  QCOMPARE(again.exchange("R01:066"), std::string("0:00:62\r"));
}

void TestSimPty::unplugAfterExchanges() {
  // With unplugAfterExchanges set to 2, the port is unplugged once two exchanges have completed.
  sim::PtyServer server(sim::Options{.faults = {.unplugAfterExchanges = 2}});
  QVERIFY(server.start());
  Client client(server.portPath());
  QCOMPARE(client.exchange("R01:066"), std::string("0:00:62\r"));
  QCOMPARE(client.exchange("R01:066"), std::string("0:00:62\r"));
  // The third command gets no reply, and it is not counted as an exchange.
  QCOMPARE(client.exchange("R01:066"), std::string("<failed>"));
  QVERIFY(!client.send("R01:066"));
  QCOMPARE(server.exchanges(), std::size_t{2});
}

void TestSimPty::unknownProfileIsRefused() {
  sim::PtyServer server(sim::Options{.profile = "nosuch"});
  std::string error;
  QVERIFY(!server.start(&error));
  QVERIFY(error.find("nosuch") != std::string::npos);
}

// The same client gives the same log, in memory and in the file; a dropped reply
// leaves only its command.
void TestSimPty::exchangeLog() {
  QTemporaryDir dir;
  // The same steps run on two separate servers and log files, to show that the log is
  // reproducible.
  const auto run = [&](const QString &name) {
    sim::PtyServer server(
        sim::Options{.faults = {.dropEveryNth = 5}, .logPath = dir.filePath(name).toStdString()});
    if (!server.start()) return QStringList{"<not started>"};
    Client client(server.portPath());
    client.exchange("R01:066");
    // R0 is answered with Error, v with the version line and Ws183:072 with 0. Counting the first
    // command, these are replies 1 to 4.
    client.exchange("R0vWs183:072", 3);
    // Only sent, because no reply will arrive to wait for.
    client.send("4");  // the fifth reply is dropped
    client.exchange("R01:066");
    QStringList lines;
    for (const std::string &line : server.exchangeLog()) lines << QString::fromStdString(line);
    server.stop();
    QFile file(dir.filePath(name));
    file.open(QIODevice::ReadOnly);
    // The file must hold exactly the in-memory lines, each ending in a newline.
    if (file.readAll() != (lines.join('\n') + '\n').toLatin1()) lines << "<file differs>";
    return lines;
  };
  const QStringList first = run("first.log");
  QCOMPARE(first, (QStringList{"TX:R01:066", "RX:0:00:62", "TX:R0", "RX:Error", "TX:v",
                               "RX:U380-4K BiSS C master V1.14", "TX:Ws183:072", "RX:0", "TX:4", "TX:R01:066",
                               "RX:0:00:62"}));
  QCOMPARE(run("second.log"), first);

  sim::PtyServer server(sim::Options{});
  QVERIFY(server.start());
  Client client(server.portPath());
  client.exchange("R01:066");
  // clearExchangeLog empties the in-memory log, so only the later exchange remains.
  server.clearExchangeLog();
  client.exchange("R01:065");
  QCOMPARE(server.exchangeLog(), (std::vector<std::string>{"TX:R01:065", "RX:0:00:28"}));

  // A log file that cannot be created makes start fail, with the path in the error text.
  sim::PtyServer unwritable(sim::Options{.logPath = dir.filePath("no/such/dir/log").toStdString()});
  std::string error;
  QVERIFY(!unwritable.start(&error));
  QVERIFY(error.find("no/such/dir") != std::string::npos);
}

void TestSimPty::logEscapes() {
  // Carriage return, newline, tab and backslash get backslash escapes. 0x01 and 0xE9 become \x01
  // and \xE9 with uppercase hex, while ~ is kept as is.
  QCOMPARE(sim::escape_bytes("ab\r\n\t\\\x01\xE9~"), std::string("ab\\r\\n\\t\\\\\\x01\\xE9~"));
  sim::ExchangeLog log;
  log.reply("0\r\r");
  // The final carriage return ends the reply and is dropped; the one before it is escaped.
  QCOMPARE(log.lines(), std::vector<std::string>{"RX:0\\r"});
}

// Build-time choices go through Options; a running server can also be handed a model
// built anew.
void TestSimPty::optionsReachTheEncoder() {
  sim::PtyServer server(sim::Options{.variant = {.firmware = sim::Firmware{2, 2, 8, 2589}},
                                     .bootDelayMs = 0,
                                     .selfCalibration = {.outcome = sim::SelfCalOutcome::Timeout},
                                     .sensorTilt = 7.5});
  QVERIFY(server.start());
  Client client(server.portPath());
  // Ws000:064 writes 0 to register 0x40, selecting bank 0. The read then returns the version words
  // 0002 0002 0008 0A1D, which is 2.2.8.2589 from the variant.
  QCOMPARE(client.exchange("Ws000:064R08:047", 2), std::string("0\r0:00:0002000200080A1D\r"));
  // FN power-cycles the encoder; its two status lines come before the read's answer.
  QCOMPARE(client.exchange("FNR01:066", 3), std::string("Encoder power OFF\rEncoder power ON\r0:00:62\r"));
  server.withModel([](sim::Model &model) {
    QCOMPARE(model.selfCalibration().outcome, sim::SelfCalOutcome::Timeout);
    // Assigning a new Model replaces the running one in place, without restarting the server.
    model = sim::Model("nivux-b2", 1, {}, {.partNumber = "NU115-B2"});
  });
  // Register 119 is 0x77, where the new nivux-b2 model reports its marker 4.
  QCOMPARE(client.exchange("R01:119"), std::string("0:00:04\r"));

  // A last bank of 200 is more than the register map takes, so start fails and names the last
  // bank.
  sim::PtyServer refused(sim::Options{.variant = {.lastBank = 200}});
  std::string error;
  QVERIFY(!refused.start(&error));
  QVERIFY(error.find("last bank") != std::string::npos);
}

QTEST_APPLESS_MAIN(TestSimPty)
#include "tst_simpty.moc"
