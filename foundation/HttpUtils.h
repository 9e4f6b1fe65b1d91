#pragma once

#include <QString>

// HTTP GET for the web services. Each call blocks the user-interface thread until
// the answer or the failure (no event loop runs meanwhile, so no timer can fire in
// the middle of a caller's work) and uses a client of its own. The URL is sent as
// given. A transport error or an HTTP error status is a failure; so is a redirect
// for the two form routines, which do not follow redirects.

// User-Agent "Mozilla/5.0", redirects followed. reply := the body, as UTF-8 when
// decodeUtf8, else in the charset the answer names (bytes as Latin-1 when none).
// A failure leaves reply empty and is not reported.
void HttpGetText(const QString &url, bool decodeUtf8, QString &reply);

// Content-Type "application/x-www-form-urlencoded" without a body, redirects not
// followed. reply := the body (UTF-8 unless the answer names its charset), or "error"
// on any failure. *neverSent, when given, tells whether a failed request never left the
// machine (the service cannot have acted on it).
void HttpGetForm(const QString &url, QString &reply, bool *neverSent = nullptr);

// As HttpGetForm; a failure leaves reply empty and its message in LastErrMsg.
void HttpGetForm2(const QString &url, QString &reply);
