/*
 * Fills a table of libcrypto function pointers from the shared library at run time. The first
 * Crypto() call runs loadCrypto(), which hands the library name and a resolving lambda to
 * LoadCallTable; later calls return the remembered pointer.
 */
#include "platform/CryptoLibrary.h"

#include "platform/LoadOnUse.h"

#include <openssl/opensslv.h>

namespace platform {

namespace {

#define CRYPTO_TEXT(x) #x
// Passing the version on to CRYPTO_TEXT expands it before it becomes text: an
// OPENSSL_SHLIB_VERSION of 3 gives "libcrypto.so.3", not the macro's name.
#define CRYPTO_SONAME(version) "libcrypto.so." CRYPTO_TEXT(version)

const CryptoLibrary *loadCrypto()
{
    // Static, so the lambda can name it without a capture and the table outlives this call.
    static CryptoLibrary c;
#define CRYPTO_CALL(name) ResolveCall(library, #name, &c.name)
    // The soname the headers belong to.
    const CryptoLibrary *loaded = LoadCallTable(CRYPTO_SONAME(OPENSSL_SHLIB_VERSION), c, [](void *library) {
        return CRYPTO_CALL(RAND_bytes) && CRYPTO_CALL(EVP_aes_256_gcm) && CRYPTO_CALL(EVP_sha1)
            && CRYPTO_CALL(EVP_CIPHER_CTX_new) && CRYPTO_CALL(EVP_CIPHER_CTX_free) && CRYPTO_CALL(EVP_CIPHER_CTX_ctrl)
            && CRYPTO_CALL(EVP_EncryptInit_ex) && CRYPTO_CALL(EVP_EncryptUpdate) && CRYPTO_CALL(EVP_EncryptFinal_ex)
            && CRYPTO_CALL(EVP_DecryptInit_ex) && CRYPTO_CALL(EVP_DecryptUpdate) && CRYPTO_CALL(EVP_DecryptFinal_ex)
            && CRYPTO_CALL(EVP_MD_CTX_new) && CRYPTO_CALL(EVP_MD_CTX_free) && CRYPTO_CALL(EVP_DigestSignInit)
            && CRYPTO_CALL(EVP_DigestSign) && CRYPTO_CALL(EVP_PKEY_CTX_set_rsa_padding)
            && CRYPTO_CALL(EVP_PKEY_get_base_id) && CRYPTO_CALL(EVP_PKEY_free) && CRYPTO_CALL(BIO_new_mem_buf)
            && CRYPTO_CALL(BIO_free) && CRYPTO_CALL(PEM_read_bio_PrivateKey) && CRYPTO_CALL(ERR_peek_last_error)
            && CRYPTO_CALL(ERR_clear_error) && CRYPTO_CALL(ERR_error_string_n);
    });
#undef CRYPTO_CALL
    return loaded;
}

#undef CRYPTO_SONAME
#undef CRYPTO_TEXT

} // namespace

const CryptoLibrary *Crypto()
{
    // A failed load is remembered as null too and is not tried again.
    static const CryptoLibrary *const c = loadCrypto();
    return c;
}

} // namespace platform
