#pragma once

#include <QString>

namespace platform {

// The name of this computer (the host name); empty when the system gives none.
QString ComputerName();

// The first IPv4 address that the host name resolves to, in dotted decimal form;
// empty when the name cannot be resolved or has no IPv4 address. Blocks while the
// resolver answers, like the lookup it stands for.
QString LocalIPv4();

// The same for a given host name (LocalIPv4 uses ComputerName()).
QString FirstIPv4Of(const QString &hostName);

} // namespace platform
