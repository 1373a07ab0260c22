// A phone book whose names are found whatever their case: a Map given an
// order of its own, a less-than that folds ASCII letters to lower case.
// Standard input holds one command a line:
//     add NAME NUMBER      adds the name, or gives a name present a new number
//     remove NAME          takes the name out
//     find NAME            prints the name's number
//     list                 prints every entry, in the order of the names
#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>

#include <orvane/collections/foreach.h>
#include <orvane/collections/map.h>

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "bob" and "Bob" are the same name; names otherwise sort by their bytes.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            const unsigned char x = static_cast<unsigned char>(folded(a[i]));
            const unsigned char y = static_cast<unsigned char>(folded(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

using PhoneBook = orvane::Map<std::string, std::string, CaseInsensitiveLess>;

void list(const PhoneBook& book) {
    // keysOf walks a copy of the map taken before the first name; each name
    // is the one it was first added with.
    for (const std::string& name : orvane::keysOf(book))
        std::cout << "  " << name << ' ' << book.get(name) << '\n';
    std::cout << "  (" << book.size() << " entries)\n";
}

}  // namespace

int main() {
    PhoneBook book;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        std::string name;
        words >> command >> name;
        if (command == "add") {
            std::string number;
            words >> number;
            const bool known = book.containsKey(name);
            book.put(name, number);
            std::cout << (known ? "changed " : "added ") << name << '\n';
        } else if (command == "remove") {
            std::cout << (book.remove(name) ? "removed " : "no entry for ") << name << '\n';
        } else if (command == "find") {
            if (book.containsKey(name)) {
                std::cout << name << ": " << book.get(name) << '\n';
            } else {
                std::cout << "no entry for " << name << '\n';
            }
        } else if (command == "list") {
            std::cout << "list\n";
            list(book);
        }
    }
}
