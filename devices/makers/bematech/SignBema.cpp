// libsign_bema.so: makes the key pair with which the Bematech library signs a
// fiscal file. genkkey(public, private) fills two buffers of at least 257
// bytes with 256 hexadecimal digits each and answers 1.
#include "devices/makers/bemaprotocolo/BemaFamily.h"
#include "devices/ecf/EcfFiles.h"

namespace {
int GenKKey(char* publicKey, char* privateKey) {
    if (!publicKey || !privateKey) return -2;
    std::string pub, priv;
    if (!ecfsim::GenerateKeys(pub, priv)) return 0;
    bemafamily::Put(publicKey, pub);
    bemafamily::Put(privateKey, priv);
    return 1;
}
}  // namespace

ZT_MAKER_EXPORT(genkkey, (char* publicKey, char* privateKey), GenKKey(publicKey, privateKey))
