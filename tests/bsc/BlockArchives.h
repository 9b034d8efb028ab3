// Block archives for the end-to-end tests, built and taken apart here byte by byte, apart from
// the tool: stored library blocks with their two CRC-32 values, block records, archive headers,
// and a reader that lists the blocks of an archive the tool wrote.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

inline void PutLe(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline uint64_t GetLe(const std::string& in, size_t at, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in.at(at + i));
    return value;
}

inline uint32_t Crc(const std::string& bytes)
{
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A library block header with the given fields; payloadCrc of the payload that follows.
inline std::string LibraryHeader(int32_t blockLength, int32_t dataLength, int32_t mode,
                                 int32_t primaryIndex, uint32_t payloadCrc)
{
    std::string header;
    PutLe(header, static_cast<uint32_t>(blockLength), 4);
    PutLe(header, static_cast<uint32_t>(dataLength), 4);
    PutLe(header, static_cast<uint32_t>(mode), 4);
    PutLe(header, static_cast<uint32_t>(primaryIndex), 4);
    PutLe(header, payloadCrc, 4);
    PutLe(header, Crc(header), 4);
    return header;
}

// A stored library block: header and the data verbatim.
inline std::string StoredBlock(const std::string& data)
{
    int32_t n = static_cast<int32_t>(data.size());
    return LibraryHeader(n + 24, n, 0, 0, Crc(data)) + data;
}

// A block record: the 10-byte block header, then the library block.
inline std::string Record(int64_t offset, int recordSize, int contexts, const std::string& block)
{
    std::string record;
    PutLe(record, static_cast<uint64_t>(offset), 8);
    record.push_back(static_cast<char>(recordSize));
    record.push_back(static_cast<char>(contexts));
    return record + block;
}

inline std::string ArchiveOf(int32_t blockCount, const std::vector<std::string>& records)
{
    std::string archive = "bsc#";
    PutLe(archive, static_cast<uint32_t>(blockCount), 4);
    for (const std::string& record : records)
        archive += record;
    return archive;
}

struct ArchiveBlock {
    int64_t offset;
    int recordSize;
    int contexts;
    int32_t blockLength;
    int32_t dataLength;
    int32_t mode;
    std::string payload;
};

struct ArchiveView {
    int32_t blockCount;
    std::vector<ArchiveBlock> blocks;
};

// Lists the blocks of a well-formed archive; throws on anything else.
inline ArchiveView ReadArchive(const std::string& archive)
{
    if (archive.size() < 8 || archive.compare(0, 4, "bsc#") != 0)
        throw std::runtime_error("no archive header");
    ArchiveView view{static_cast<int32_t>(GetLe(archive, 4, 4)), {}};
    size_t at = 8;
    while (at < archive.size()) {
        ArchiveBlock block;
        block.offset = static_cast<int64_t>(GetLe(archive, at, 8));
        block.recordSize = static_cast<signed char>(archive.at(at + 8));
        block.contexts = static_cast<signed char>(archive.at(at + 9));
        block.blockLength = static_cast<int32_t>(GetLe(archive, at + 10, 4));
        block.dataLength = static_cast<int32_t>(GetLe(archive, at + 14, 4));
        block.mode = static_cast<int32_t>(GetLe(archive, at + 18, 4));
        if (block.blockLength < 24 || at + 10 + block.blockLength > archive.size())
            throw std::runtime_error("block cut short");
        block.payload = archive.substr(at + 34, block.blockLength - 24);
        view.blocks.push_back(block);
        at += 10 + block.blockLength;
    }
    return view;
}
