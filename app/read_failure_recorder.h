// A stream buffer that takes a failed read for the end of the input and
// keeps its reason.
//
// The file stream buffer throws std::ios_base::failure, carrying errno,
// when a read fails (a directory, an I/O error). A stream reading through
// it catches that and goes bad, and then reads as ended: to a reader it
// looks like the end of the file, and the reason is lost. Here it becomes
// the end of the input on purpose, for good, with the reason kept for the
// driver to report, while whatever was read before the failure still counts.
#ifndef ORVANE_APP_READ_FAILURE_RECORDER_H
#define ORVANE_APP_READ_FAILURE_RECORDER_H

#include <cerrno>
#include <ios>
#include <system_error>

namespace orvane {

template <typename Base>
class ReadFailureRecorder : public Base {
public:
    using Base::Base;

    // 0 while every read has succeeded, else the errno of the first that
    // failed (EIO when the failure carried none).
    int failure() const { return failureCode; }

protected:
    using typename Base::int_type;
    using typename Base::traits_type;

    int_type underflow() override {
        if (failureCode != 0) return traits_type::eof();
        try {
            return Base::underflow();
        } catch (const std::ios_base::failure& failed) {
            record(failed);
            return traits_type::eof();
        }
    }

    // Large reads may bypass underflow.
    std::streamsize xsgetn(typename Base::char_type* destination, std::streamsize count) override {
        if (failureCode != 0) return 0;
        try {
            return Base::xsgetn(destination, count);
        } catch (const std::ios_base::failure& failed) {
            record(failed);
            return 0;
        }
    }

private:
    void record(const std::ios_base::failure& failed) {
        const std::error_code code = failed.code();
        const bool carriesErrno =
            code.category() == std::generic_category() || code.category() == std::system_category();
        failureCode = carriesErrno && code.value() != 0 ? code.value() : EIO;
    }

    int failureCode = 0;
};

}  // namespace orvane

#endif
