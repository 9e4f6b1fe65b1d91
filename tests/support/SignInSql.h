#pragma once

#include <QString>

// The single-machine sign-in's selects as a test scripts them: the shop's database
// looked up on the server, then employee 001 with the default password.
inline const QString KnownSelect = QStringLiteral("Select 1 From sysdatabases where name='QZ_TESMAR'");
inline const QString EmployeeSelect = QStringLiteral(
    "select * from T_L_EMPLOY where CODE='001' and isnull(PASSWORD,'')='602517' and ISNULL(ISSTOP,0)=0");

// The employee select of a sign-in with that code and password.
inline QString employeeSelect(const QString &code, const QString &password)
{
    return QStringLiteral("select * from T_L_EMPLOY where CODE='") + code
        + QStringLiteral("' and isnull(PASSWORD,'')='") + password + QStringLiteral("' and ISNULL(ISSTOP,0)=0");
}

// The same for employee 001.
inline QString employeeSelect(const QString &password)
{
    return employeeSelect(QStringLiteral("001"), password);
}
