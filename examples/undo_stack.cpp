// A text of lines with undo: the lines are a Vector, every edit goes onto a
// Stack of edits, and undo pops the last one and reverses it. Standard input
// holds one command a line:
//     append TEXT          adds a line at the end
//     insert N TEXT        puts a line before line N (from 1)
//     delete N             takes line N out
//     undo                 reverses the last edit still on the stack
//     show                 prints the lines and the edits that undo would reverse
// A bad line number or an undo with nothing left is reported, and the text
// stays as it was.
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include <orvane/collections/stack.h>
#include <orvane/collections/vector.h>
#include <orvane/support/error.h>

namespace {

// What undo needs to reverse an edit: where it was and, for a deletion, the
// line it took out.
struct Edit {
    enum Kind { inserted, deleted } kind = inserted;
    int index = 0;
    std::string line;
};

std::string describe(const Edit& edit) {
    return (edit.kind == Edit::inserted ? "inserted line " : "deleted line ") +
           std::to_string(edit.index + 1);
}

class Text {
public:
    void insert(int index, std::string line) {
        lines.insert(index, std::move(line));
        edits.push(Edit{Edit::inserted, index, std::string()});
    }

    void remove(int index) {
        // The bracket operator checks the index before the line is kept.
        std::string removed = std::move(lines[index]);
        lines.remove(index);
        edits.push(Edit{Edit::deleted, index, std::move(removed)});
    }

    void undo() {
        Edit edit = edits.pop();
        if (edit.kind == Edit::inserted) {
            lines.remove(edit.index);
        } else {
            lines.insert(edit.index, std::move(edit.line));
        }
        std::cout << "undid: " << describe(edit) << '\n';
    }

    int size() const { return lines.size(); }

    void show() const {
        for (int i = 0; i < lines.size(); ++i) std::cout << "  " << i + 1 << ": " << lines[i] << '\n';
        // The stack is walked from the last edit down, as undo would take them.
        std::cout << "  undo would reverse:";
        for (const Edit& edit : edits) std::cout << ' ' << describe(edit) << ';';
        std::cout << '\n';
    }

private:
    orvane::Vector<std::string> lines;
    orvane::Stack<Edit> edits;
};

// A line number from the command, as an index from 0.
int indexFrom(std::istringstream& words) {
    int number = 0;
    words >> number;
    return number - 1;
}

std::string restOf(std::istringstream& words) {
    std::string rest;
    std::getline(words >> std::ws, rest);
    return rest;
}

}  // namespace

int main() {
    // Misuse raises an exception to catch, instead of ending the program.
    orvane::throwErrors = true;
    Text text;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            if (command == "append") {
                text.insert(text.size(), restOf(words));
            } else if (command == "insert") {
                const int index = indexFrom(words);
                text.insert(index, restOf(words));
            } else if (command == "delete") {
                text.remove(indexFrom(words));
            } else if (command == "undo") {
                text.undo();
            } else if (command == "show") {
                std::cout << "show\n";
                text.show();
            }
        } catch (const orvane::ErrorException& e) {
            std::cout << line << ": " << e.getMessage() << '\n';
        }
    }
}
