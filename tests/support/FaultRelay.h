#pragma once

#include <QByteArray>

#include <memory>

// A TCP relay on 127.0.0.1 (a free port) in front of a test peer (the TDS peer or the
// application-server peer), for the faults that happen between the program and a real
// server: the program connects to the relay's port, the relay to the peer's. Every
// connection is passed through byte for byte, fresh connections too (a reconnect reaches
// the peer as before):
//
//   FaultRelay relay(peer.port());
//   relay.resetAfter("PRO_SAVECOSTGOODSAMT");   // once: the call reaches the server, its answer is lost
//   conn.params().setValue("Port", QString::number(relay.port()));
//
// Connections are served on the relay's own threads.
class FaultRelay
{
public:
    explicit FaultRelay(int targetPort);
    ~FaultRelay();
    FaultRelay(const FaultRelay &) = delete;
    FaultRelay &operator=(const FaultRelay &) = delete;

    int port() const;

    // The next time the program's bytes carry this ASCII text (as UTF-8 or as UTF-16LE), they
    // still go to the server; once the server starts to answer (it has run the call), its answer
    // is dropped and the program's connection is reset (the server's is closed). One shot each.
    // Only bytes the program sends after this call count: a statement sent before (its answer
    // already read) does not set the marker off, even when it is still in the relay's memory
    // of the last bytes for a marker split over two reads.
    void resetAfter(const QByteArray &marker);
    // The resets made so far.
    int resets() const;
    // The answers dropped for this marker so far (every one also a reset).
    int dropped(const QByteArray &marker) const;
    // Reset markers armed and not yet met; disarm() drops them and the hold markers not met.
    int armed() const;
    void disarm();

    // The next time the program's bytes carry this text they still go to the server; from then
    // on the host is quiet: nothing more passes either way, on that connection, the others and
    // new ones (accepted, never served), and nothing is reset, as when the server's cable is
    // pulled. answerAgain() ends the quiet; what was held then passes late, as TCP would
    // deliver it. One shot each.
    void holdAnswersAfter(const QByteArray &marker);
    void answerAgain();
    // Whether the quiet of holdAnswersAfter has begun (and not ended).
    bool holding() const;
    // The next time the program's bytes carry this text, the server's answer on that
    // connection is passed in pieces of chunkBytes, one every intervalMs: a slow line that
    // never stops for long. One shot each.
    void passSlowlyAfter(const QByteArray &marker, int chunkBytes, int intervalMs);
    // From now on every piece of an answer the relay reads from the server waits ms before it
    // goes on to the program, on every connection: a link whose round trip takes that long
    // (0, the default, passes at once). A call answered in one piece waits once.
    void delayAnswers(int ms);

    struct Private;

private:
    std::unique_ptr<Private> d;
};
