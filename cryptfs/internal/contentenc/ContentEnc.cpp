/*
 * Encrypts and decrypts file content in fixed-size blocks, and converts between plain and stored
 * offsets and sizes. A stored block is its nonce followed by the sealed data, and its block number
 * and file ID are authenticated with it, so both must be the same when it is opened. Single-block
 * and multi-block calls share one routine for each direction, and buffers come from pools sized
 * for one block or one kernel request. Encrypting many blocks may be split between the caller and
 * a helper thread, which write to separate parts of one output. Wipe ends the object's use for
 * encryption and decryption.
 */
#include "internal/contentenc/ContentEnc.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>

#include "internal/tlog/Log.h"

namespace cryptfs::contentenc {

namespace {

// Large writes hand their second group to one of two process-wide helper threads. The caller
// runs the group itself when no helper has started it yet, so a busy helper never delays it.
class groupHelpers {
public:
    // One piece of work shared by its caller and a helper. Whoever first turns claimed from false
    // to true runs fn, so it runs once. done is guarded by mutex and is set only when a helper ran
    // the work.
    struct Job {
        std::function<void()> fn;
        std::atomic<bool> claimed{false};
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };

    static groupHelpers& Instance() {
        // Never deleted: the detached threads go on using the mutex and queue, so destroying them
        // at exit would pull them away from running code.
        static groupHelpers* helpers = new groupHelpers(2);  // lives as long as the process
        return *helpers;
    }

    // The queue holds its own reference, so a job that its caller has already run and dropped
    // stays valid until a helper takes it out.
    void Post(const std::shared_ptr<Job>& job) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(job);
        }
        m_cv.notify_one();
    }

    // Returns only after fn has finished, whichever thread ran it. That lets fn refer to local
    // variables of the caller.
    static void RunOrWait(Job& job) {
        // exchange returns the earlier value, so false means the caller has just won the claim.
        // done stays false in that case, as nobody waits for it.
        if (!job.claimed.exchange(true)) {
            job.fn();
            return;
        }
        std::unique_lock lock(job.mutex);
        // The predicate also covers a helper that finished before the wait began; the call then
        // returns at once.
        job.cv.wait(lock, [&] { return job.done; });
    }

private:
    explicit groupHelpers(int threads) {
        for (int i = 0; i < threads; i++) {
            std::thread([this] { loop(); }).detach();
        }
    }

    void loop() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [&] { return !m_queue.empty(); });
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (job->claimed.exchange(true)) {
                // From here on the caller may have returned, so fn, which can refer to its locals,
                // must not be called.
                continue;  // its caller ran it
            }
            job->fn();
            {
                // Setting done under the mutex the waiter holds while testing it prevents a lost
                // wake-up between its test and its sleep.
                std::lock_guard lock(job->mutex);
                job->done = true;
            }
            // The waiter may return and drop its reference before this call; the local shared_ptr
            // keeps the condition variable alive.
            job->cv.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::shared_ptr<Job>> m_queue;
};

bool isZero(ByteView b) {
    return std::all_of(b.begin(), b.end(), [](uint8_t c) { return c == 0; });
}

// One line per 16 bytes: offset, bytes in hex, printable characters.
void debugHexdump(ByteView b) {
    for (size_t off = 0; off < b.size(); off += 16) {
        std::string line = fmt::format("{:08x} ", off);
        std::string text;
        for (size_t i = off; i < off + 16; i++) {
            if (i < b.size()) {
                line += fmt::format(" {:02x}", b[i]);
                text += (b[i] >= 0x20 && b[i] < 0x7f) ? static_cast<char>(b[i]) : '.';
            } else {
                // Three blanks match the width of one printed byte, which keeps the text column
                // aligned on a short last line.
                line += "   ";
            }
        }
        tlog::debugLog.Printf("{}  |{}|", line, text);
    }
}

}  // namespace

// Stored blocks follow the file header, so block 0 starts at HeaderLen; the plain offset has no
// such shift.
uint64_t IntraBlock::BlockCipherOff() const {
    return HeaderLen + BlockNo * fs->CipherBS();
}

uint64_t IntraBlock::BlockPlainOff() const {
    return BlockNo * fs->PlainBS();
}

// Also true for a range that starts on a block boundary but ends before the block does.
bool IntraBlock::IsPartial() const {
    return Skip > 0 || Length < fs->PlainBS();
}

// Returns a view into plainBlock, not a copy, so the block must outlive it. A block cut short by
// the end of the file is allowed for: of 100 bytes, Skip 40 and Length 200 give the last 60, and
// Skip 100 gives nothing.
ByteView IntraBlock::CropBlock(ByteView plainBlock) const {
    if (Skip >= plainBlock.size()) {
        return {};
    }
    return plainBlock.subspan(Skip, std::min<uint64_t>(Length, plainBlock.size() - Skip));
}

// Members are initialised in the order the class declares them, so cBlockPool must be declared
// before the members that use its length. The request pools have room for one block more than
// MAX_KERNEL_WRITE holds, as an unaligned request of that size touches one extra block. The crypto
// core is only pointed to and must outlive its use here.
ContentEnc::ContentEnc(cryptocore::CryptoCore& cc, uint64_t plainBS, bool forceDecode)
    : cBlockPool(plainBS + cc.IVLen() + cc.AEADCipher()->Overhead(), 256),
      pBlockPool(plainBS, 256),
      CReqPool(MAX_KERNEL_WRITE / plainBS * cBlockPool.Len() + cBlockPool.Len(), 16),
      PReqPool(MAX_KERNEL_WRITE + plainBS, 16),
      m_cryptoCore(&cc),
      m_aead(cc.AEADCipher()),
      m_plainBS(plainBS),
      m_cipherBS(cBlockPool.Len()),
      m_nonceLen(static_cast<size_t>(cc.IVLen())),
      m_allZeroBlock(m_cipherBS, 0),
      m_allZeroNonce(m_nonceLen, 0),
      m_forceDecode(forceDecode) {
    // The nonce buffers on the stack in EncryptBlock and doEncryptBlocks allow 32 bytes per nonce.
    if (m_nonceLen > 32) {
        tlog::Fatal("wrong nonce length");
    }
    // The division that sizes CReqPool would otherwise round down and lose part of a block.
    if (MAX_KERNEL_WRITE % plainBS != 0) {
        tlog::Fatal("unaligned MAX_KERNEL_WRITE={}", MAX_KERNEL_WRITE);
    }
}

// The associated data into a buffer of 24 bytes, without allocating; returns its length.
static size_t fillAD(uint8_t* ad, uint64_t blockNo, ByteView fileID) {
    if (!fileID.empty() && fileID.size() != HeaderIDLen) {
        tlog::Fatal("wrong fileID length: {}", fileID.size());
    }
    for (int i = 0; i < 8; i++) {
        // Most significant byte first: block number 258 becomes 0 0 0 0 0 0 1 2. This order is
        // part of what is authenticated, so changing it would make existing blocks fail to open.
        ad[i] = static_cast<uint8_t>(blockNo >> (56 - 8 * i));
    }
    std::copy(fileID.begin(), fileID.end(), ad + 8);
    // An empty file ID is allowed and leaves only the 8 bytes of the block number.
    return 8 + fileID.size();
}

Bytes ContentEnc::concatAD(uint64_t blockNo, ByteView fileID) const {
    uint8_t ad[8 + HeaderIDLen];
    const size_t n = fillAD(ad, blockNo, fileID);
    return Bytes(ad, ad + n);
}

// Writes nonce and sealed data to the start of out and returns their length. Empty input writes
// nothing and returns 0, without a nonce or tag.
size_t ContentEnc::doEncryptBlockTo(std::span<uint8_t> out, ByteView plain, uint64_t blockNo,
                                    ByteView fileID, ByteView nonce) const {
    if (plain.empty()) {
        return 0;
    }
    if (nonce.size() != m_nonceLen) {
        tlog::Fatal("wrong nonce length");
    }
    uint8_t ad[8 + HeaderIDLen];
    const size_t adLen = fillAD(ad, blockNo, fileID);
    const size_t sealedLen = plain.size() + m_aead->Overhead();
    const size_t total = m_nonceLen + sealedLen;
    // Checked before the first write, so a too small output stops the process instead of being
    // overrun.
    if (total != plain.size() + BlockOverhead() || out.size() < total) {
        tlog::Fatal("unexpected ciphertext length: plaintext={}, overhead={}, ciphertext={}",
                    plain.size(), BlockOverhead(), total);
    }
    std::memcpy(out.data(), nonce.data(), m_nonceLen);
    m_aead->SealTo(out.subspan(m_nonceLen, sealedLen), nonce, plain, ByteView(ad, adLen));
    return total;
}

Bytes ContentEnc::EncryptBlock(ByteView plain, uint64_t blockNo, ByteView fileID) const {
    if (plain.empty()) {
        return {};
    }
    uint8_t nonce[32];
    std::span<uint8_t> n(nonce, m_nonceLen);
    m_cryptoCore->IVGenerator().Fill(n);
    // Single-block values (attribute values) may be larger than a block.
    Bytes out =
        plain.size() <= m_plainBS ? cBlockPool.Get() : Bytes(plain.size() + BlockOverhead());
    // Trims the buffer to the bytes written. Shrinking a vector keeps its capacity, which is what
    // the pool checks when a buffer is given back; the larger buffers made for oversized values do
    // not fit that check.
    out.resize(doEncryptBlockTo(out, plain, blockNo, fileID, n));
    return out;
}

void ContentEnc::doEncryptBlocks(const std::vector<ByteView>& blocks, size_t from, size_t to,
                                 uint64_t firstBlockNo, ByteView fileID, std::span<uint8_t> out,
                                 const std::vector<size_t>& offsets) const {
    // All nonces of the group at once; 256 blocks (1 MiB) need 4 KiB of them.
    uint8_t nonces[256 * 32];
    // With 16-byte nonces a batch is 8192 / 16 = 512 blocks; longer ranges go round the loop again
    // and refill the buffer.
    const size_t batch = sizeof nonces / m_nonceLen;
    for (size_t start = from; start < to; start += batch) {
        const size_t end = std::min(to, start + batch);
        std::span<uint8_t> n(nonces, (end - start) * m_nonceLen);
        m_cryptoCore->IVGenerator().FillMany(n);
        for (size_t i = start; i < end; i++) {
            // Neighbouring offsets give each block exactly its own slice. The block number follows
            // the index in the whole request, not in the group, so splitting the work does not
            // change what is authenticated.
            doEncryptBlockTo(out.subspan(offsets[i], offsets[i + 1] - offsets[i]), blocks[i],
                             firstBlockNo + i, fileID,
                             n.subspan((i - start) * m_nonceLen, m_nonceLen));
        }
    }
}

Bytes ContentEnc::EncryptBlocks(const std::vector<ByteView>& plainBlocks, uint64_t firstBlockNo,
                                ByteView fileID) const {
    // Each block's place in the output; every group writes only its own places.
    std::vector<size_t> offsets(plainBlocks.size() + 1, 0);
    for (size_t i = 0; i < plainBlocks.size(); i++) {
        const size_t len = plainBlocks[i].empty() ? 0 : plainBlocks[i].size() + BlockOverhead();
        offsets[i + 1] = offsets[i] + len;
    }
    const size_t total = offsets.back();
    Bytes out = total <= CReqPool.Len() ? CReqPool.Get(total) : Bytes(total);

    const size_t count = plainBlocks.size();
    // Asked once: the count is read from /sys on every call.
    static const size_t cores = std::thread::hardware_concurrency();
    // Fewer than 32 blocks stay on the calling thread. hardware_concurrency may return 0 when the
    // count is unknown; the clamp turns that into one group.
    const size_t groups = count < 32 ? 1 : std::clamp<size_t>(cores, 1, 2);
    if (groups == 1) {
        doEncryptBlocks(plainBlocks, 0, count, firstBlockNo, fileID, out, offsets);
        return out;
    }
    // Rounds down, and the second group takes the rest: 33 blocks split into 16 and 17.
    const size_t size = count / groups;
    auto job = std::make_shared<groupHelpers::Job>();
    // Captures locals of this call by reference, so the function must not return before RunOrWait
    // below has.
    job->fn = [&, size] {
        doEncryptBlocks(plainBlocks, size, count, firstBlockNo, fileID, out, offsets);
    };
    // Posted before the caller starts its own half, so that a free helper can work at the same
    // time.
    groupHelpers::Instance().Post(job);
    doEncryptBlocks(plainBlocks, 0, size, firstBlockNo, fileID, out, offsets);
    groupHelpers::RunOrWait(*job);
    return out;
}

// Returns the plain length written to out. With forced decoding, an authentication failure returns
// a length and an error together, so callers must not take an error to mean that there is no data.
Result<size_t> ContentEnc::decryptBlockTo(std::span<uint8_t> out, ByteView cipher, uint64_t blockNo,
                                          ByteView fileID) const {
    if (cipher.empty()) {
        return {0, {}};
    }
    // Must come before the nonce test, which would reject a hole, as its nonce is zero too. Only a
    // full-size block counts as a hole; a shorter run of zeros goes on to the checks below.
    if (cipher.size() == m_cipherBS &&
        std::memcmp(cipher.data(), m_allZeroBlock.data(), m_cipherBS) == 0) {
        tlog::debugLog.Printf("DecryptBlock: file hole encountered");
        // Fills a whole plain block, so out must have room for m_plainBS bytes here.
        std::memset(out.data(), 0, m_plainBS);
        return {m_plainBS, {}};
    }
    if (cipher.size() < m_nonceLen) {
        tlog::warnLog.Printf("DecryptBlock: Block is too short: {} bytes", cipher.size());
        return {0, Error::Text("Block is too short")};
    }
    ByteView nonce = cipher.first(m_nonceLen);
    if (isZero(nonce)) {
        return {0, Error::Text("all-zero nonce")};
    }
    ByteView sealed = cipher.subspan(m_nonceLen);
    // Avoids unsigned wrap-around when the sealed part is shorter than the overhead; OpenTo then
    // gets an empty output.
    const size_t plainLen =
        sealed.size() >= m_aead->Overhead() ? sealed.size() - m_aead->Overhead() : 0;
    if (plainLen > out.size()) {
        tlog::Fatal("DecryptBlock: block of {} bytes is longer than a block", cipher.size());
    }
    uint8_t ad[8 + HeaderIDLen];
    const size_t adLen = fillAD(ad, blockNo, fileID);
    Error err = m_aead->OpenTo(out.first(plainLen), nonce, sealed, ByteView(ad, adLen));
    if (err.ok()) {
        return {plainLen, {}};
    }
    tlog::debugLog.Printf("DecryptBlock: {}, len={}", err, cipher.size());
    // Tested first so that the dump is not formatted when debug logging is off.
    if (tlog::debugLog.Enabled) {
        debugHexdump(cipher);
    }
    if (m_forceDecode && err.IsAuth()) {
        return {plainLen, err};
    }
    return {0, err};
}

Result<Bytes> ContentEnc::DecryptBlock(ByteView cipher, uint64_t blockNo, ByteView fileID) const {
    if (cipher.empty()) {
        return {};
    }
    const bool pooled = cipher.size() <= m_cipherBS;
    // Input longer than a stored block gets its own buffer; the cipher size is enough, since the
    // plain text is shorter by nonce and overhead.
    Bytes out = pooled ? pBlockPool.Get() : Bytes(cipher.size());
    auto [n, err] = decryptBlockTo(out, cipher, blockNo, fileID);
    // A failed block gives its pooled buffer back here. An authentication failure under forced
    // decoding goes on and returns both data and error.
    if (err.failed() && !(m_forceDecode && err.IsAuth())) {
        if (pooled) {
            pBlockPool.Put(std::move(out));
        }
        return {{}, err};
    }
    out.resize(n);
    return {std::move(out), err};
}

Result<Bytes> ContentEnc::DecryptBlocks(ByteView cipher, uint64_t firstBlockNo,
                                        ByteView fileID) const {
    // Rounds up so that a short last piece counts as a block: m_cipherBS + 1 bytes make 2. The
    // plain size from it is an upper bound, cut to the real length at the end.
    const size_t blocks = (cipher.size() + m_cipherBS - 1) / m_cipherBS;
    const size_t maxPlain = blocks * m_plainBS;
    Bytes out = maxPlain <= PReqPool.Len() ? PReqPool.Get(maxPlain) : Bytes(maxPlain);
    size_t have = 0;
    Error last;
    uint64_t blockNo = firstBlockNo;
    while (!cipher.empty()) {
        ByteView piece = cipher.first(std::min<size_t>(m_cipherBS, cipher.size()));
        cipher = cipher.subspan(piece.size());
        auto [n, err] = decryptBlockTo(std::span<uint8_t>(out).subspan(have, m_plainBS), piece,
                                       blockNo, fileID);
        if (err.failed()) {
            last = err;
            if (!(m_forceDecode && err.IsAuth())) {
                // Stops at the first failure that is not overridden. The blocks decrypted before
                // it are still returned, together with the error.
                break;
            }
            tlog::warnLog.Printf(
                "DecryptBlocks: authentication failure in block #{}, overridden by forcedecode",
                blockNo);
        }
        // Only the last piece can be shorter than m_cipherBS, so the output has no gaps between
        // blocks.
        have += n;
        blockNo++;
    }
    // After an overridden failure last stays set even if later blocks succeed, which tells the
    // caller that some of the data failed authentication.
    out.resize(have);
    return {std::move(out), last};
}

uint64_t ContentEnc::CipherSizeToPlainSize(uint64_t cipherSize) const {
    if (cipherSize == 0) {
        return 0;
    }
    if (cipherSize == HeaderLen) {
        tlog::debugLog.Printf("cipherSize {} == header size: interrupted write?\n", cipherSize);
        return 0;
    }
    if (cipherSize < HeaderLen) {
        tlog::warnLog.Printf("cipherSize {} < header size {}: corrupt file\n", cipherSize,
                             HeaderLen);
        return 0;
    }
    // Subtracting 1 before the division and adding 1 after it rounds up: one byte past the header
    // up to m_cipherBS bytes count as 1 block, one more as 2. The size checks above ensure at
    // least one byte after the header, so the subtraction cannot wrap.
    const uint64_t blocks = (cipherSize - HeaderLen - 1) / m_cipherBS + 1;
    const uint64_t overhead = blocks * BlockOverhead() + HeaderLen;
    // Compared before subtracting because the sizes are unsigned and would wrap to a huge value.
    if (cipherSize < overhead) {
        tlog::warnLog.Printf("cipherSize {} < overhead {}: corrupt file\n", cipherSize, overhead);
        return 0;
    }
    return cipherSize - overhead;
}

// Only the first block can have a Skip, and only the first and last can be partial. With 4096-byte
// blocks, offset 5000 and length 8000 give block 1 (Skip 904, Length 3192), block 2 (whole) and
// block 3 (Length 712). A length of 0 gives an empty list.
std::vector<IntraBlock> ContentEnc::ExplodePlainRange(uint64_t offset, uint64_t length) const {
    std::vector<IntraBlock> blocks;
    while (length > 0) {
        IntraBlock b;
        b.fs = this;
        b.BlockNo = offset / m_plainBS;
        b.Skip = offset % m_plainBS;
        b.Length = std::min(length, m_plainBS - b.Skip);
        blocks.push_back(b);
        offset += b.Length;
        length -= b.Length;
    }
    return blocks;
}

// Clearing the pointers makes a second call do nothing. No block may be encrypted or decrypted
// afterwards, since both paths go through m_aead.
void ContentEnc::Wipe() {
    if (m_cryptoCore != nullptr) {
        m_cryptoCore->Wipe();
    }
    m_cryptoCore = nullptr;
    m_aead = nullptr;
}

}  // namespace cryptfs::contentenc
