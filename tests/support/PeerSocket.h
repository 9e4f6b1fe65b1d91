#pragma once

// Socket tricks of the HTTP test peers: cpp-httplib does not hand a handler its connection.

// Resets the server side of the connection between the two ports (linger 0: the client sees a TCP
// reset) and leaves an unconnected socket under the same descriptor, so that the server's own writes
// and its close afterwards fail harmlessly. Answers false when no such connection is found.
bool ResetPeerConnection(int localPort, int remotePort);
