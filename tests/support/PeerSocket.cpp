/*
 * Looks up one of this process's own TCP connections by its two port numbers and cuts it so that
 * its client gets a reset. The search walks the descriptor table, since the caller knows ports but
 * no descriptor.
 */
#include "tests/support/PeerSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

int portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    // No real port is negative, so a socket of another family, such as a Unix one, can never match
    // the ports asked for.
    return -1;
}

// The descriptor of the connection by its two ports, among the process's descriptors.
int findConnection(int localPort, int remotePort)
{
    const long openMax = sysconf(_SC_OPEN_MAX);
    const int limit = int(openMax > 0 ? std::min(openMax, 65536L) : 1024L);
    for (int fd = 0; fd < limit; ++fd) {
        sockaddr_storage local {}, peer {};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0)
            continue;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        if (portOf(local) == localPort && portOf(peer) == remotePort)
            return fd;
    }
    return -1;
}

} // namespace

bool ResetPeerConnection(int localPort, int remotePort)
{
    const int fd = findConnection(localPort, remotePort);
    if (fd < 0)
        return false;
    const linger abortive {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    const int placeholder = socket(AF_INET, SOCK_STREAM, 0);
    if (placeholder < 0) {
        shutdown(fd, SHUT_RDWR);
        return true;
    }
    // dup2 closes the old socket, which sends the reset, and fills its number in one step, so no
    // other thread can be handed that number in between.
    dup2(placeholder, fd);
    close(placeholder);
    return true;
}
