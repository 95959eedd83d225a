#pragma once

#include <vector>

#include "internal/contentenc/BPool.h"
#include "internal/contentenc/FileHeader.h"
#include "internal/cryptocore/CryptoCore.h"

namespace cryptfs::contentenc {

constexpr uint64_t DefaultBS = 4096;
// The largest FUSE read or write.
constexpr uint64_t MAX_KERNEL_WRITE = 1 << 20;

class ContentEnc;

// One piece of a plain byte range that lies inside one block.
struct IntraBlock {
    uint64_t BlockNo = 0;
    uint64_t Skip = 0;    // offset of the piece inside the block
    uint64_t Length = 0;  // bytes of the piece
    const ContentEnc* fs = nullptr;

    uint64_t BlockCipherOff() const;
    uint64_t BlockPlainOff() const;
    bool IsPartial() const;
    // The piece's bytes of a decrypted block, cut short at the block's end.
    ByteView CropBlock(ByteView plainBlock) const;
};

// Encrypts and decrypts the content of backing files block by block: each plain block of
// PlainBS() bytes is stored as nonce, ciphertext and tag, bound to its block number and the
// file's 16-byte ID by the associated data. An empty fileID means "no file ID" (single-block
// values: symbolic-link targets, attribute values).
// Shared read-only by all serving threads of a mount; the pools are thread-safe.
class ContentEnc {
public:
    // The crypto core must outlive this object.
    ContentEnc(cryptocore::CryptoCore& cc, uint64_t plainBS, bool forceDecode);

    uint64_t PlainBS() const { return m_plainBS; }
    uint64_t CipherBS() const { return m_cipherBS; }
    uint64_t BlockOverhead() const { return m_cipherBS - m_plainBS; }

    // One cipher block; an empty plain block gives an empty result. The result is a cBlockPool
    // buffer unless the plain block is larger than PlainBS() (single-block values).
    Bytes EncryptBlock(ByteView plain, uint64_t blockNo, ByteView fileID) const;
    // The cipher blocks concatenated, in a CReqPool buffer that the caller gives back (a fresh
    // buffer, not to be given back, when more than one request's worth of blocks is asked).
    // 32 blocks and more are encrypted by up to two threads.
    Bytes EncryptBlocks(const std::vector<ByteView>& plainBlocks, uint64_t firstBlockNo,
                        ByteView fileID) const;
    // The plain block or an error; a pBlockPool buffer unless the cipher block is larger than
    // CipherBS(). A block of exactly CipherBS() zero bytes is a hole: PlainBS() zero bytes.
    Result<Bytes> DecryptBlock(ByteView cipher, uint64_t blockNo, ByteView fileID) const;
    // The plain bytes of every block that decrypted before the first failure, and that
    // failure. A PReqPool buffer, or a fresh one (not to be given back) for more than one
    // request's worth of blocks.
    Result<Bytes> DecryptBlocks(ByteView cipher, uint64_t firstBlockNo, ByteView fileID) const;

    // The block number big-endian, then the file ID if there is one.
    Bytes concatAD(uint64_t blockNo, ByteView fileID) const;

    uint64_t CipherSizeToPlainSize(uint64_t cipherSize) const;
    std::vector<IntraBlock> ExplodePlainRange(uint64_t offset, uint64_t length) const;

    // Wipes the crypto core and forgets it.
    void Wipe();

    mutable bPool cBlockPool;
    mutable bPool pBlockPool;
    mutable bPool CReqPool;
    mutable bPool PReqPool;

private:
    // Seals one block into out (nonce, ciphertext, tag); returns its length.
    size_t doEncryptBlockTo(std::span<uint8_t> out, ByteView plain, uint64_t blockNo,
                            ByteView fileID, ByteView nonce) const;
    void doEncryptBlocks(const std::vector<ByteView>& blocks, size_t from, size_t to,
                         uint64_t firstBlockNo, ByteView fileID, std::span<uint8_t> out,
                         const std::vector<size_t>& offsets) const;
    // Opens one block into out; returns the plain length written.
    Result<size_t> decryptBlockTo(std::span<uint8_t> out, ByteView cipher, uint64_t blockNo,
                                  ByteView fileID) const;

    cryptocore::CryptoCore* m_cryptoCore;
    const cryptocore::AEAD* m_aead;
    uint64_t m_plainBS;
    uint64_t m_cipherBS;
    size_t m_nonceLen;
    Bytes m_allZeroBlock;
    Bytes m_allZeroNonce;
    bool m_forceDecode;
};

}  // namespace cryptfs::contentenc
