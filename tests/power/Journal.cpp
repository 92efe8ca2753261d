// SPDX-License-Identifier: GPL-3.0-or-later
#include "Journal.h"

#include <cstring>
#include <stdexcept>

namespace power {

namespace {

// Appends the eight bytes of the value as they lie in memory, so the journal can only be read back
// on a machine with the same byte order.
void put(std::string& out, std::uint64_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Writes a length prefix and then the bytes: "ab" becomes the eight-byte number 2 followed by
// "ab", ten bytes in all.
void put(std::string& out, const std::string& bytes)
{
    put(out, static_cast<std::uint64_t>(bytes.size()));
    out += bytes;
}

/// Reads the journal's fields in the order put() wrote them.
class Reader {
public:
    explicit Reader(std::FILE* in) : in_(in) {}

    // Reads one byte ahead and pushes it back, so the end of the file counts as a clean end only
    // at a record boundary; an end inside a record is caught by take() instead.
    bool atEnd()
    {
        const int c = std::fgetc(in_);
        if (c == EOF)
            return true;
        std::ungetc(c, in_);
        return false;
    }

    std::uint64_t number()
    {
        std::uint64_t value = 0;
        take(&value, sizeof value);
        return value;
    }

    std::string bytes()
    {
        // The length prefix sizes the string first; take() then fills it in place.
        std::string value(number(), '\0');
        take(value.data(), value.size());
        return value;
    }

private:
    // The zero-size check lets an empty string pass without a read; any short read throws.
    void take(void* into, std::size_t size)
    {
        if (size > 0 && std::fread(into, 1, size, in_) != size)
            throw std::runtime_error("the journal ends inside a record");
    }

    std::FILE* in_;
};

} // namespace

JournalWriter::JournalWriter(const std::filesystem::path& file) : out_(std::fopen(file.c_str(), "wb"))
{
    if (out_ == nullptr)
        throw std::runtime_error("cannot create the journal " + file.string() + ": " + std::strerror(errno));
}

JournalWriter::~JournalWriter()
{
    std::fclose(out_);
}

void JournalWriter::append(const Operation& operation)
{
    // The whole record is built in memory first, so it goes out in a single fwrite; the field
    // order here must match the one readJournal reads.
    std::string record;
    put(record, static_cast<std::uint64_t>(operation.kind));
    put(record, operation.path);
    put(record, operation.otherPath);
    put(record, operation.inode);
    put(record, operation.otherInode);
    put(record, operation.offset);
    put(record, operation.data);
    // Flushing after every record puts the record in the file before the next call returns, even
    // if the process is killed afterwards.
    if (std::fwrite(record.data(), 1, record.size(), out_) != record.size() || std::fflush(out_) != 0)
        throw std::runtime_error("cannot write the journal");
}

std::vector<Operation> readJournal(const std::filesystem::path& file)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr)
        throw std::runtime_error("cannot open the journal " + file.string() + ": " + std::strerror(errno));
    std::vector<Operation> operations;
    try {
        Reader reader(in);
        while (!reader.atEnd()) {
            Operation operation;
            const std::uint64_t kind = reader.number();
            // Attributes is the last enumerator, so any larger number cannot name a Kind.
            if (kind > static_cast<std::uint64_t>(Kind::Attributes))
                throw std::runtime_error("the journal holds an unknown operation");
            operation.kind = static_cast<Kind>(kind);
            operation.path = reader.bytes();
            operation.otherPath = reader.bytes();
            operation.inode = reader.number();
            operation.otherInode = reader.number();
            operation.offset = reader.number();
            operation.data = reader.bytes();
            operations.push_back(std::move(operation));
        }
    } catch (...) {
        // The file is closed on every error path before the exception goes on to the caller.
        std::fclose(in);
        throw;
    }
    std::fclose(in);
    return operations;
}

bool changesSomething(Kind kind)
{
    // The two Existing kinds describe what was there before the run; every other kind is a change
    // the run made.
    return kind != Kind::ExistingDirectory && kind != Kind::ExistingFile;
}

} // namespace power
