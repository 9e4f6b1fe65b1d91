#pragma once

#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "platform/GbkCodec.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QString>
#include <QStringList>

// The shared objects signed in through an application-server peer (connection Tag 0) whose
// methods run on the scripted SQL double, in a fresh program folder, with AppInfo UserID set:
// a refusal scripted on the double comes back as the server's error text. Everything the
// session touched is cleared again when it goes.
struct ServerSession
{
    explicit ServerSession(const QString &userId = QStringLiteral("0001"))
    {
        InitGlobalObjects();
        peer.answerFrom(sql);
        SQLConn->close();
        SQLConn->setDriverName(QStringLiteral("DataSnap"));
        SQLConn->params().setValue(QStringLiteral("HostName"), peer.host());
        SQLConn->params().setValue(QStringLiteral("Port"), QString::number(peer.port()));
        SQLConn->params().setValue(QStringLiteral("Database"), QStringLiteral("ACC01"));
        SQLConn->params().setValue(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
        SQLConn->setTag(0);
        connected = SQLConn->open(&error);
        AppInfo->Insert(QStringLiteral("UserID"), userId);
        LastErrMsg.clear();
    }
    ~ServerSession()
    {
        SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
        AppInfo->Clear();
        Params->Clear();
        LastErrMsg.clear();
    }
    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;

    // ErrorLog.txt as the program wrote it (in the ANSI code page), one entry per line.
    QString errorLog() const { return platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt"))); }

    TempProgramDir dir;
    SqlDouble sql;
    AppServerPeer peer; // declared after the double it answers from, so it stops first
    bool connected = false;
    QString error;
};
