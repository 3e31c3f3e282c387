#!/usr/bin/env python3
"""The field rule of the name check on small trees written into a temporary folder."""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_names  # noqa: E402


class FieldPrefix(unittest.TestCase):
    def fields(self, text):
        """The fields reported for one header app/x/a.h holding text."""
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'app', 'x'))
            with open(os.path.join(root, 'app', 'x', 'a.h'), 'w', encoding='utf-8') as f:
                f.write(text)
            return [line.split(' field ')[1].split(' ')[0] for line in check_names.check_fields(root)]

    def test_cases(self):
        # (what, header text, fields reported)
        cases = [
            ('private fields of a class', '''
class TA {
public:
    int size() const { return FSize; }
    void set(int n);
private:
    int FSize = 0;
    std::string name;
    bool widthsKnown = false, FReady = false;
};''', ['TA::name', 'TA::widthsKnown']),
            ('protected fields and template arguments with parentheses', '''
class TB : public TBase {
protected:
    std::function<void(int, std::map<int, int>)> onDone;
    std::array<int, 3> FWidths{};
    TCounter& c;
};''', ['TB::onDone', 'TB::c']),
            ('a struct is public until it says otherwise', '''
struct TRecord {
    int laanebeloep = 0;
    double terminbelop;
private:
    int cache;
};''', ['TRecord::cache']),
            ('functions, statics, types and friends are not fields', '''
class TC {
    static constexpr int kMax = 4;
    static int counter;
    using TList = std::vector<int>;
    enum class TKind { a, b };
    friend class TD;
    void step(int n) { for (int i = 0; i < n; ++i) ++FCount; }
    int value(int x) const;
    bool operator<(const TC& o) const;
    int FCount = 0;
};''', []),
            ('the access of a Qt class after its macro; nested classes on their own', '''
class TW : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel)
public:
    QPushButton* btnOK = nullptr;
    struct TSetup { bool readOnly = false; };
private slots:
    void clicked();
private:
    class TInner {
        int depth;
    };
    TSetup FSetup;
    void (*callback)(int);
};''', ['TW::callback', 'TInner::depth']),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                self.assertEqual(sorted(self.fields(text)), sorted(expected))

    def test_no_older_names_wait(self):
        self.assertEqual(check_names.LEGACY, set())


if __name__ == '__main__':
    unittest.main()
