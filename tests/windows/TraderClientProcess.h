// The second client of the administration end-to-end tests, logged in as TRADER.
#pragma once

#include <QProcess>
#include <QString>
#include <string>

namespace windows_test {

// The second client logged in as TRADER runs in a process of its own (the socket engine serves
// one session per process) and tells what reached its store, one line each.
class TraderClient {
public:
    ~TraderClient() {
        process_.closeWriteChannel(); // it ends when its input closes
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished();
    }
    void start(const std::string &address) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(LOGIN_BIN_DIR "/account_admin_trader_client"), {QString::fromStdString(address)});
    }
    // Whether it has said this line.
    bool said(const QString &line) {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return output_.split(u'\n').contains(line);
    }

private:
    QProcess process_;
    QString output_;
};

} // namespace windows_test
