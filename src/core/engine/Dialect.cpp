#include "Dialect.h"

#include "Dates.h"
#include "EngineError.h"

#include <QByteArray>

#include <array>
#include <cstring>
#include <utility>

namespace engine::dialect {

// ---------------------------------------------------------------------------------------------------
// Tokens

QList<Token> tokenize(const QString& sql)
{
    return sqltext::tokenize(sql, sqltext::Syntax::Dialect);
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isWord(const Token& token, const char* word)
{
    return token.isWord(word);
}

bool isOperator(const Token& token, const char* op)
{
    return token.isOperator(op);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Translation

namespace {

QString quotedName(const QString& name)
{
    QString escaped = name;
    escaped.replace(u'"', QLatin1String("\"\""));
    return u'"' + escaped + u'"';
}

QString textLiteral(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\'', QLatin1String("''"));
    return u'\'' + escaped + u'\'';
}

// A date literal as the date functions give dates: '1997-02-03', '1997-02-03 14:05:00'. A time of
// day alone (#7:00:00 AM#, #13:10#) is a time on day zero of the old dialect's date numbers,
// 12/30/1899, as it was there.
QString dateLiteral(const Token& token)
{
    std::optional<dates::DateTime> value = dates::parseDateTime(token.text);
    if (!value && token.text.contains(u':') && !token.text.contains(u'/') && !token.text.contains(u'-'))
        value = dates::parseDateTime(QStringLiteral("12/30/1899 ") + token.text.trimmed());
    if (!value) {
        throw EngineError(QStringLiteral("The date #%1# at character %2 of the statement is not a valid date.")
                              .arg(token.text)
                              .arg(token.position + 1));
    }
    if (value->time)
        return textLiteral(dates::isoDateTime(value->date, *value->time));
    return textLiteral(dates::isoDate(value->date));
}

bool isAllDigits(const QString& text)
{
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return !text.isEmpty();
}

// Tokens that would run together with a neighbour of the same sort written straight after them.
bool gluesTo(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Word:
    case TokenKind::QuotedName:
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::DateLiteral:
    case TokenKind::Parameter:
        return true;
    default:
        return false;
    }
}

// The functions a statement may call: those of the old dialect that the engine has (SqlFunctions.h),
// and its aggregates. SQLite's own functions by other names are refused, so that no name means
// something the old dialect did not.
struct SqlFunction {
    const char* name;
    int minimum;
    int maximum;
    bool quoted = false; // a word SQLite reads as a keyword: the call names it in quotes
};

const SqlFunction kSqlFunctions[] = {
    {"count", 1, 1},      {"sum", 1, 1},         {"avg", 1, 1},     {"min", 1, 1},     {"max", 1, 1},
    {"left", 2, 2, true}, {"right", 2, 2, true}, {"mid", 2, 3},     {"len", 1, 1},     {"ucase", 1, 1},
    {"lcase", 1, 1},      {"searchkey", 1, 1},   {"trim", 1, 1},    {"ltrim", 1, 1},   {"rtrim", 1, 1},
    {"instr", 2, 4},      {"iif", 3, 3},         {"nz", 1, 2},      {"val", 1, 1},     {"cstr", 1, 1},
    {"cdbl", 1, 1},       {"cint", 1, 1},        {"clng", 1, 1},    {"year", 1, 1},    {"month", 1, 1},
    {"day", 1, 1},        {"datevalue", 1, 1},   {"now", 0, 0},     {"date", 0, 0},    {"isnull", 1, 1, true},
    {"int", 1, 1},        {"fix", 1, 1},         {"abs", 1, 1},     {"sgn", 1, 1},     {"str", 1, 1},
    {"asc", 1, 1, true},  {"chr", 1, 1},         {"space", 1, 1},   {"string", 2, 2},  {"strcomp", 2, 3},
    {"replace", 3, 6},    {"format", 1, 2},      {"cdate", 1, 1},   {"dateadd", 3, 3}, {"datediff", 3, 3},
    {"datepart", 2, 2},   {"dateserial", 3, 3},  {"weekday", 1, 1}, {"time", 0, 0},    {"hour", 1, 1},
    {"minute", 1, 1},     {"second", 1, 1},      {"round", 1, 2},   {"first", 1, 1},   {"last", 1, 1},
    {"stdev", 1, 1},      {"var", 1, 1},
};

const SqlFunction* findFunction(const QString& name)
{
    for (const SqlFunction& function : kSqlFunctions) {
        if (name.compare(QLatin1String(function.name), Qt::CaseInsensitive) == 0)
            return &function;
    }
    return nullptr;
}

class Translator {
public:
    explicit Translator(const QString& sql) : m_tokens(tokenize(sql))
    {
        const int n = int(m_tokens.size());
        m_out.reserve(n);
        for (const Token& token : m_tokens)
            m_out.append(sql.mid(token.position, token.length));
        m_before.resize(n);
        m_after.resize(n);
    }

    QString run()
    {
        rewriteTokens();
        rewriteExpressions();
        for (int i = 0; i < m_tokens.size(); ++i) {
            if (isWord(m_tokens[i], "delete"))
                dropDeleteStar(i);
        }
        moveTopToLimit();
        collapseTrailingSemicolons();
        return joined();
    }

private:
    // The index of the next (or previous) token that is not a Space, or -1.
    int nextSignificant(int i) const
    {
        for (++i; i < m_tokens.size(); ++i) {
            if (m_tokens[i].kind != TokenKind::Space)
                return i;
        }
        return -1;
    }
    int previousSignificant(int i) const
    {
        for (--i; i >= 0; --i) {
            if (m_tokens[i].kind != TokenKind::Space)
                return i;
        }
        return -1;
    }
    const Token* tokenAt(int i) const { return i >= 0 ? &m_tokens[i] : nullptr; }

    void drop(int from, int to) // tokens from..to, both included
    {
        for (int i = from; i <= to; ++i)
            m_out[i].clear();
    }
    // Drops the tokens from..to and the blanks after them.
    void dropWithBlanks(int from, int to)
    {
        while (to + 1 < m_tokens.size() && m_tokens[to + 1].kind == TokenKind::Space)
            ++to;
        drop(from, to);
    }

    void rewriteTokens()
    {
        for (int i = 0; i < m_tokens.size(); ++i) {
            const Token& token = m_tokens[i];
            switch (token.kind) {
            case TokenKind::QuotedName:
                m_out[i] = quotedName(token.text);
                break;
            case TokenKind::String:
                if (m_out[i].startsWith(u'"'))
                    m_out[i] = textLiteral(token.text);
                break;
            case TokenKind::DateLiteral:
                m_out[i] = dateLiteral(token);
                break;
            case TokenKind::Word:
                rewriteWord(i);
                break;
            default:
                break;
            }
        }
    }

    void rewriteWord(int i)
    {
        const Token& token = m_tokens[i];
        const Token* previous = tokenAt(previousSignificant(i));
        const Token* next = tokenAt(nextSignificant(i));
        const bool qualified = previous && isOperator(*previous, ".");
        if ((isWord(token, "true") || isWord(token, "false")) && !qualified && !(previous && isWord(*previous, "as"))
            && !(next && isOperator(*next, "."))) {
            // True is -1, as the data file's flags store it. Written straight after a name or number
            // ("1True") it stays a separate value, so that the statement fails as it reads.
            // So it does after a value other than a name, with a blank between them or not ("'741' True",
            // "(a) True"), rather than becoming a subtraction.
            const bool afterValue = previous
                                    && ((gluesTo(*previous) && previous->kind != TokenKind::Word)
                                        || isOperator(*previous, ")"));
            const bool glued = (i > 0 && gluesTo(m_tokens[i - 1])) || afterValue;
            m_out[i] = isWord(token, "true") ? (glued ? QStringLiteral("(-1)") : QStringLiteral("-1"))
                                             : QStringLiteral("0");
        } else if ((isWord(token, "left") || isWord(token, "right")) && next && isOperator(*next, "(") && !qualified) {
            // Also in statements that are not parsed (see rewriteExpressions).
            m_out[i] = quotedName(token.text);
        }
    }

    // ------------------------------------------------------------------------------------------
    // Expressions
    //
    // The old dialect's operators, highest precedence first: ^; unary -; * /; \; Mod; + -; &;
    // comparisons, Like, Between, In, Is; Not; And; Or; Xor; Eqv; Imp. SQLite orders them otherwise
    // and means other things by some of them, so each statement that reads or changes records is
    // parsed into expressions, and every operator whose meaning differs becomes a call of one of the
    // engine's functions (see SqlFunctions.h), which settles its precedence too:
    //   a / b -> avl_div(a, b)     a \ b -> avl_idiv(a, b)    a Mod b -> avl_mod(a, b)
    //   a ^ b -> avl_pow(a, b)     a + b -> avl_add(a, b)     a - b -> avl_sub(a, b)
    //   a & b -> avl_cat(a, b)
    //   a Xor b, a Eqv b, a Imp b -> avl_xor, avl_eqv, avl_imp
    // A comparison (or And, Or, Not, Like, Is, In, Between) gives SQLite's 1 for true; where its
    // value is used as a value rather than as a condition it becomes -(...), so that True is -1 as
    // in the old dialect. Conditions (WHERE, HAVING, ON, WHEN) keep SQLite's own form, so that they
    // can still use an index.
    // Statements other than SELECT, INSERT, UPDATE and DELETE (the schema's CREATE TABLE, say) pass
    // through as they are, & becoming ||.

    struct Node {
        int first = -1; // token indices, both included
        int last = -1;
        bool truth = false;   // SQLite's 1/0 for true/false
        bool literal = false; // a single literal token, or a date the translator wrote as one (folded)
        bool folded = false;  // CDate('12/01/23') written as the date literal '2023-12-01'
        bool valid() const { return first >= 0; }
    };

    int sigCount() const { return int(m_sig.size()); }
    const Token* sigAt(int p) const { return p >= 0 && p < sigCount() ? &m_tokens[m_sig[size_t(p)]] : nullptr; }
    bool wordAt(int p, const char* word) const
    {
        const Token* token = sigAt(p);
        return token && isWord(*token, word);
    }
    bool operatorAt(int p, const char* op) const
    {
        const Token* token = sigAt(p);
        return token && isOperator(*token, op);
    }
    int tokenIndex(int p) const { return m_sig[size_t(p)]; }

    void wrap(const Node& node, const QString& open, const QString& close)
    {
        m_before[node.first] = open + m_before[node.first];
        m_after[node.last] += close;
    }
    void asValue(Node& node)
    {
        if (node.valid() && node.truth) {
            wrap(node, QStringLiteral("-("), QStringLiteral(")"));
            node.truth = false;
        }
    }
    // left <op> right -> name(left , right)
    Node call(const char* name, Node left, int opPosition, Node right)
    {
        asValue(left);
        asValue(right);
        m_out[tokenIndex(opPosition)] = QStringLiteral(",");
        const Node whole{left.first, right.last};
        wrap(whole, QLatin1String(name) + u'(', QStringLiteral(")"));
        return whole;
    }
    [[noreturn]] void expected(const char* what, int p) const
    {
        const Token* token = sigAt(p);
        throw EngineError(token ? QStringLiteral("The statement needs %1 at character %2, where it has \"%3\".")
                                      .arg(QLatin1String(what))
                                      .arg(token->position + 1)
                                      .arg(token->text)
                                : QStringLiteral("The statement ends where it needs %1.").arg(QLatin1String(what)));
    }

    void rewriteExpressions()
    {
        for (int i = 0; i < m_tokens.size(); ++i) {
            if (m_tokens[i].kind != TokenKind::Space)
                m_sig.push_back(i);
        }
        const Token* first = sigAt(0);
        const bool parsed = first
                            && (isWord(*first, "select") || isWord(*first, "insert") || isWord(*first, "update")
                                || isWord(*first, "delete") || isOperator(*first, "("));
        if (!parsed) {
            for (int i = 0; i < m_tokens.size(); ++i) {
                if (isOperator(m_tokens[i], "&"))
                    m_out[i] = QStringLiteral("||");
            }
            return;
        }
        m_p = 0;
        statement(false);
    }

    enum class Clause { Value, Condition, Into, Set };

    // The clauses of a statement, up to the ")" that closes a subquery (nested) or the end.
    void statement(bool nested)
    {
        Clause clause = Clause::Value;
        while (m_p < sigCount()) {
            const Token& token = *sigAt(m_p);
            if (isOperator(token, ")")) {
                if (nested)
                    return;
                ++m_p;
                continue;
            }
            if (isOperator(token, ";")) {
                clause = Clause::Value;
                ++m_p;
                continue;
            }
            if (isOperator(token, ",")) {
                ++m_p;
                continue;
            }
            if (token.kind == TokenKind::Word && !isFunctionWord(m_p)) {
                if (isWord(token, "where") || isWord(token, "having") || isWord(token, "on")) {
                    clause = Clause::Condition;
                    ++m_p;
                    continue;
                }
                if (isWord(token, "into")) {
                    clause = Clause::Into;
                    ++m_p;
                    continue;
                }
                if (isWord(token, "set")) {
                    clause = Clause::Set;
                    ++m_p;
                    continue;
                }
                if (isWord(token, "top") && sigAt(m_p + 1) && sigAt(m_p + 1)->kind == TokenKind::Number) {
                    m_p += wordAt(m_p + 2, "percent") ? 3 : 2;
                    continue;
                }
                if (isWord(token, "as")) {
                    m_p += 2;
                    continue;
                }
                if (isClauseWord(token)) {
                    if (!isWord(token, "distinct") && !isWord(token, "all") && !isWord(token, "distinctrow"))
                        clause = Clause::Value;
                    ++m_p;
                    continue;
                }
            }
            if (clause == Clause::Into) {
                // INSERT INTO T (a, b): the table and its columns are names.
                if (isOperator(token, "("))
                    skipGroup();
                else
                    ++m_p;
                continue;
            }
            if (clause == Clause::Set) {
                // SET a = value, T.b = value
                int p = m_p;
                while (sigAt(p) && (sigAt(p)->kind == TokenKind::Word || sigAt(p)->kind == TokenKind::QuotedName)
                       && operatorAt(p + 1, "."))
                    p += 2;
                if (sigAt(p) && (sigAt(p)->kind == TokenKind::Word || sigAt(p)->kind == TokenKind::QuotedName)
                    && operatorAt(p + 1, "=")) {
                    m_p = p + 2;
                    Node value = expression(0);
                    asValue(value);
                    if (!value.valid())
                        ++m_p;
                    continue;
                }
            }
            Node node = expression(0);
            if (!node.valid()) {
                ++m_p;
                continue;
            }
            if (clause != Clause::Condition)
                asValue(node);
        }
    }

    // Past a parenthesised group, whatever it holds.
    void skipGroup()
    {
        int depth = 0;
        do {
            if (operatorAt(m_p, "("))
                ++depth;
            else if (operatorAt(m_p, ")"))
                --depth;
            ++m_p;
        } while (m_p < sigCount() && depth > 0);
    }

    // Left(, Right( and Asc( are functions; LEFT JOIN and ORDER BY ... ASC are clauses.
    bool isFunctionWord(int p) const
    {
        return (wordAt(p, "left") || wordAt(p, "right") || wordAt(p, "asc")) && operatorAt(p + 1, "(");
    }

    static bool isClauseWord(const Token& token)
    {
        static const char* const words[] = {
            "select", "from",    "where",     "group",  "by",       "having",      "order",   "asc",    "desc",
            "union",  "all",     "intersect", "except", "inner",    "left",        "right",   "outer",  "full",
            "cross",  "natural", "join",      "on",     "as",       "into",        "values",  "set",    "insert",
            "update", "delete",  "limit",     "offset", "distinct", "distinctrow", "using",   "top",    "then",
            "else",   "end",     "when",      "and",    "or",       "xor",         "eqv",     "imp",    "mod",
            "like",   "between", "in",        "is",     "escape",   "with",        "percent", "collate"};
        for (const char* word : words) {
            if (isWord(token, word))
                return true;
        }
        return false;
    }

    struct Infix {
        int power = -1;
        enum Kind { Native, Function, Compare, Is, Like, Between, In, Logic } kind = Native;
        const char* function = nullptr;
        bool negated = false; // NOT LIKE, NOT BETWEEN, NOT IN
    };

    Infix infixAt(int p) const
    {
        const Token* token = sigAt(p);
        if (!token)
            return {};
        if (token->kind == TokenKind::Operator) {
            const QString& op = token->text;
            if (op == u"^")
                return {14, Infix::Function, "avl_pow"};
            if (op == u"*")
                return {12, Infix::Native};
            if (op == u"/")
                return {12, Infix::Function, "avl_div"};
            if (op == u"\\")
                return {11, Infix::Function, "avl_idiv"};
            if (op == u"+")
                return {9, Infix::Function, "avl_add"};
            if (op == u"-")
                return {9, Infix::Function, "avl_sub"};
            if (op == u"&")
                return {8, Infix::Function, "avl_cat"};
            if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=" || op == u"!="
                || op == u"==")
                return {7, Infix::Compare};
            return {};
        }
        if (token->kind != TokenKind::Word)
            return {};
        if (isWord(*token, "mod"))
            return {10, Infix::Function, "avl_mod"};
        if (isWord(*token, "is"))
            return {7, Infix::Is};
        bool negated = false;
        const Token* word = token;
        if (isWord(*token, "not")) {
            word = sigAt(p + 1);
            negated = true;
            if (!word)
                return {};
        }
        if (isWord(*word, "like"))
            return {7, Infix::Like, nullptr, negated};
        if (isWord(*word, "between"))
            return {7, Infix::Between, nullptr, negated};
        if (isWord(*word, "in"))
            return {7, Infix::In, nullptr, negated};
        if (negated)
            return {};
        if (isWord(*token, "and"))
            return {5, Infix::Logic};
        if (isWord(*token, "or"))
            return {4, Infix::Logic};
        if (isWord(*token, "xor"))
            return {3, Infix::Function, "avl_xor"};
        if (isWord(*token, "eqv"))
            return {2, Infix::Function, "avl_eqv"};
        if (isWord(*token, "imp"))
            return {1, Infix::Function, "avl_imp"};
        return {};
    }

    static constexpr int kComparePower = 7;

    Node expression(int minPower)
    {
        Node left = prefix();
        if (!left.valid())
            return left;
        for (;;) {
            const Infix op = infixAt(m_p);
            if (op.power < 0 || op.power < minPower)
                return left;
            const int opPosition = m_p;
            switch (op.kind) {
            case Infix::Native:
            case Infix::Function: {
                ++m_p;
                Node right = expression(op.power + 1);
                if (!right.valid())
                    expected("a value", m_p);
                if (op.kind == Infix::Function) {
                    left = call(op.function, left, opPosition, right);
                } else {
                    asValue(left);
                    asValue(right);
                    left = Node{left.first, right.last};
                }
                break;
            }
            case Infix::Compare: {
                ++m_p;
                Node right = operand(op.power + 1);
                asValue(left);
                asValue(right);
                left = Node{left.first, right.last, true};
                break;
            }
            case Infix::Logic: {
                ++m_p;
                Node right = operand(op.power + 1);
                left = Node{left.first, right.last, true};
                break;
            }
            case Infix::Is: {
                ++m_p;
                if (wordAt(m_p, "not"))
                    ++m_p;
                Node right = operand(kComparePower + 1);
                asValue(left);
                left = Node{left.first, right.last, true};
                break;
            }
            case Infix::Like: {
                m_p += op.negated ? 2 : 1;
                Node pattern = operand(kComparePower + 1);
                asValue(left);
                asValue(pattern);
                if (wordAt(m_p, "escape")) {
                    ++m_p;
                    pattern = operand(kComparePower + 1);
                }
                left = Node{left.first, pattern.last, true};
                break;
            }
            case Infix::Between:
                left = between(left, opPosition, op.negated);
                break;
            case Infix::In:
                left = in(left, op.negated);
                break;
            }
        }
    }

    Node operand(int minPower)
    {
        Node node = expression(minPower);
        if (!node.valid())
            expected("a value", m_p);
        return node;
    }

    // a [NOT] BETWEEN low AND high. The old dialect takes the bounds in either order. Literal bounds
    // written high first are swapped, so that the condition can still use an index; others go
    // through avl_between.
    Node between(Node value, int opPosition, bool negated)
    {
        const int notPosition = negated ? opPosition : -1;
        const int betweenPosition = negated ? opPosition + 1 : opPosition;
        m_p = betweenPosition + 1;
        Node low = operand(kComparePower + 1);
        if (!wordAt(m_p, "and"))
            expected("the AND of BETWEEN", m_p);
        const int andPosition = m_p++;
        Node high = operand(kComparePower + 1);
        asValue(value);
        asValue(low);
        asValue(high);
        const Node whole{value.first, high.last, true};
        auto constant = [&](const Node& node) {
            const TokenKind kind = m_tokens[node.first].kind;
            return node.literal
                   && (node.folded || kind == TokenKind::Number || kind == TokenKind::String
                       || kind == TokenKind::DateLiteral);
        };
        if (constant(low) && constant(high)) {
            const Token& a = m_tokens[low.first];
            const Token& b = m_tokens[high.first];
            const bool numbers = a.kind == TokenKind::Number;
            if (numbers == (b.kind == TokenKind::Number)) {
                const bool reversed = numbers ? a.text.toDouble() > b.text.toDouble()
                                              : m_out[low.first].compare(m_out[high.first], Qt::CaseInsensitive) > 0;
                if (reversed)
                    std::swap(m_out[low.first], m_out[high.first]);
                return whole;
            }
        }
        if (notPosition >= 0)
            m_out[tokenIndex(notPosition)].clear();
        m_out[tokenIndex(betweenPosition)] = QStringLiteral(",");
        m_out[tokenIndex(andPosition)] = QStringLiteral(",");
        wrap(whole, QLatin1String(negated ? "NOT avl_between(" : "avl_between("), QStringLiteral(")"));
        return whole;
    }

    // a [NOT] IN (list) or IN (subquery). In the old dialect a Null in the list matches nothing, so
    // "37 In (23, Null, 45)" is False, not Null: the Nulls written in the list are left out.
    Node in(Node value, bool negated)
    {
        asValue(value);
        m_p += negated ? 2 : 1;
        if (!operatorAt(m_p, "("))
            expected("a list in parentheses after IN", m_p);
        const int open = m_p++;
        if (wordAt(m_p, "select")) {
            statement(true);
        } else {
            std::vector<int> items; // positions of the items that are a literal Null
            std::vector<int> commas;
            while (m_p < sigCount() && !operatorAt(m_p, ")")) {
                const int start = m_p;
                Node item = operand(0);
                asValue(item);
                if (item.first == item.last && isWord(m_tokens[item.first], "null"))
                    items.push_back(start);
                if (operatorAt(m_p, ","))
                    commas.push_back(m_p++);
                else
                    break;
            }
            for (const int position : items) {
                m_out[tokenIndex(position)].clear();
                // The comma after it, or before it for the last item.
                if (operatorAt(position + 1, ","))
                    m_out[tokenIndex(position + 1)].clear();
                else if (operatorAt(position - 1, ",") && position - 1 != open)
                    m_out[tokenIndex(position - 1)].clear();
            }
        }
        if (!operatorAt(m_p, ")"))
            expected("\")\"", m_p);
        const int close = m_p++;
        return Node{value.first, tokenIndex(close), true};
    }

    Node prefix()
    {
        const Token* token = sigAt(m_p);
        if (!token)
            return {};
        const int start = m_p;
        const int index = tokenIndex(m_p);
        switch (token->kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::DateLiteral:
        case TokenKind::Parameter:
            ++m_p;
            return Node{index, index, false, true};
        case TokenKind::QuotedName:
            return name();
        case TokenKind::Operator:
            if (isOperator(*token, "-") || isOperator(*token, "+")) {
                ++m_p;
                Node value = operand(13);
                asValue(value);
                return Node{index, value.last};
            }
            if (isOperator(*token, "*")) {
                ++m_p;
                return Node{index, index};
            }
            if (isOperator(*token, "("))
                return parenthesised();
            return {};
        case TokenKind::Word:
            break;
        default:
            return {};
        }
        if (isWord(*token, "not")) {
            ++m_p;
            Node value = operand(kComparePower);
            return Node{index, value.last, true};
        }
        if (isWord(*token, "null") || isWord(*token, "true") || isWord(*token, "false")) {
            ++m_p;
            return Node{index, index, false, true};
        }
        if (isWord(*token, "exists") && operatorAt(m_p + 1, "(")) {
            ++m_p;
            Node group = parenthesised();
            return Node{index, group.last, true};
        }
        if (isWord(*token, "case"))
            return caseExpression();
        if (isClauseWord(*token) && !isFunctionWord(m_p)) {
            m_p = start;
            return {};
        }
        if (operatorAt(m_p + 1, "("))
            return functionCall();
        return name();
    }

    // A name, possibly qualified: T.f0, [T].[f0], T.*
    Node name()
    {
        const int first = tokenIndex(m_p++);
        int last = first;
        while (operatorAt(m_p, ".") && sigAt(m_p + 1)
               && (sigAt(m_p + 1)->kind == TokenKind::Word || sigAt(m_p + 1)->kind == TokenKind::QuotedName
                   || isOperator(*sigAt(m_p + 1), "*"))) {
            last = tokenIndex(m_p + 1);
            m_p += 2;
        }
        return Node{first, last};
    }

    // ( expression ), ( a, b ) or ( subquery )
    Node parenthesised()
    {
        const int open = tokenIndex(m_p++);
        bool truth = false;
        if (wordAt(m_p, "select")) {
            statement(true);
        } else {
            std::vector<Node> items;
            while (m_p < sigCount() && !operatorAt(m_p, ")")) {
                items.push_back(operand(0));
                if (!operatorAt(m_p, ","))
                    break;
                ++m_p;
            }
            if (items.size() == 1 && !operatorAt(m_p, ")")) {
                // Not an expression: a group of joins, "(A INNER JOIN B ON ...)", read as clauses.
                statement(true);
            } else if (items.size() == 1) {
                truth = items.front().truth;
            } else {
                for (Node& item : items)
                    asValue(item);
            }
        }
        if (!operatorAt(m_p, ")"))
            expected("\")\"", m_p);
        return Node{open, tokenIndex(m_p++), truth};
    }

    Node caseExpression()
    {
        const int first = tokenIndex(m_p++);
        const bool simple = !wordAt(m_p, "when");
        if (simple) {
            Node subject = operand(0);
            asValue(subject);
        }
        for (;;) {
            if (wordAt(m_p, "when")) {
                ++m_p;
                Node condition = operand(0);
                if (simple)
                    asValue(condition);
            } else if (wordAt(m_p, "then") || wordAt(m_p, "else")) {
                ++m_p;
                Node value = operand(0);
                asValue(value);
            } else if (wordAt(m_p, "end")) {
                return Node{first, tokenIndex(m_p++)};
            } else {
                expected("END", m_p);
            }
        }
    }

    Node functionCall()
    {
        const int namePosition = m_p;
        const Token& nameToken = *sigAt(m_p);
        const SqlFunction* function = findFunction(nameToken.text);
        if (!function) {
            throw EngineError(QStringLiteral("The statement calls %1 at character %2, which is not a function of "
                                             "Avilog32's queries.")
                                  .arg(nameToken.text)
                                  .arg(nameToken.position + 1));
        }
        if (function->quoted)
            m_out[tokenIndex(namePosition)] = quotedName(nameToken.text);
        ++m_p; // the name
        ++m_p; // "("
        int count = 0;
        Node firstArgument;
        if (operatorAt(m_p, "*")) {
            ++m_p;
            count = 1;
        } else {
            if (wordAt(m_p, "distinct") || wordAt(m_p, "all"))
                ++m_p;
            while (m_p < sigCount() && !operatorAt(m_p, ")")) {
                Node argument = operand(0);
                asValue(argument);
                if (count == 0)
                    firstArgument = argument;
                ++count;
                if (!operatorAt(m_p, ","))
                    break;
                ++m_p;
            }
        }
        if (!operatorAt(m_p, ")"))
            expected("\")\"", m_p);
        if (count < function->minimum || count > function->maximum) {
            const QString wanted =
                function->minimum == function->maximum
                    ? QString::number(function->minimum)
                          + (function->minimum == 1 ? QStringLiteral(" value") : QStringLiteral(" values"))
                    : QStringLiteral("%1 to %2 values").arg(function->minimum).arg(function->maximum);
            throw EngineError(QStringLiteral("%1 at character %2 takes %3, not %4.")
                                  .arg(nameToken.text)
                                  .arg(nameToken.position + 1)
                                  .arg(wanted)
                                  .arg(count));
        }
        Node call{tokenIndex(namePosition), tokenIndex(m_p++)};
        if ((isWord(nameToken, "cdate") || isWord(nameToken, "datevalue")) && count == 1) {
            if (isFieldName(firstArgument))
                replaceByDateKey(call, firstArgument);
            else if (firstArgument.literal && firstArgument.first == firstArgument.last
                     && m_tokens[firstArgument.first].kind == TokenKind::String)
                foldDate(call, m_tokens[firstArgument.first].text, isWord(nameToken, "cdate"));
        }
        return call;
    }

    // CDate('12/01/23') and DateValue('12/01/23') are the date they read, written as the date
    // literal #12/01/23# is ('2023-12-01'; CDate keeps a time of day, as at run time). A constant on
    // either side of a comparison with CDate(field) lets SQLite use the date index, and Between
    // with two such bounds can put them in order. A text that is no date is left to the call, which
    // fails when the statement runs, as before.
    void foldDate(Node& call, const QString& text, bool keepTime)
    {
        const std::optional<dates::DateTime> value = dates::parseDateTime(text);
        if (!value)
            return;
        for (int i = call.first; i <= call.last; ++i)
            m_out[i].clear();
        const bool withTime = keepTime && value->time && *value->time != QTime(0, 0);
        m_out[call.first] = textLiteral(withTime ? dates::isoDateTime(value->date, *value->time)
                                                 : dates::isoDate(value->date));
        call.literal = true;
        call.folded = true;
    }

    // A field as a statement names it: f0, [f0], SITLOG.F0.
    bool isFieldName(const Node& node) const
    {
        if (!node.valid() || node.literal || node.truth)
            return false;
        for (int i = node.first; i <= node.last; ++i) {
            const TokenKind kind = m_tokens[i].kind;
            if (kind != TokenKind::Word && kind != TokenKind::QuotedName && kind != TokenKind::Space
                && !isOperator(m_tokens[i], "."))
                return false;
        }
        return m_tokens[node.last].kind != TokenKind::Word || !isClauseWord(m_tokens[node.last]);
    }

    // CDate(field) and DateValue(field) read the field as the program stores dates, "mm/dd/yy" or
    // "mm/dd/yyyy", and give the date's sortable key (dates::sortKeySql): the date "yyyy-mm-dd" as
    // the date literals give it, or Null for a text that is not a stored date. Being the expression
    // of the date index, "CDate([f0]) Between #12/01/23# And #03/31/24#" and "ORDER BY CDate(f0)"
    // can use that index.
    void replaceByDateKey(const Node& call, const Node& field)
    {
        QString column;
        for (int i = field.first; i <= field.last; ++i) {
            if (m_tokens[i].kind != TokenKind::Space)
                column += m_out[i];
        }
        for (int i = call.first; i <= call.last; ++i)
            m_out[i].clear();
        m_out[call.first] = dates::sortKeySql(column);
    }

    // The translated text. Two tokens that stood side by side stay two tokens ("[a][b]" does not
    // become the one name "a""b"), "-" "-" never becomes SQLite's comment "--", nor "-" ">" its
    // operator "->", and a word the translator writes never runs into the word before it
    // ("select+a mod b" is "select avl_mod(+a , b)", not "selectavl_mod(+a , b)").
    QString joined() const
    {
        QString result;
        bool endsWritten = false; // the text so far ends with the translator's own words
        for (int i = 0; i < m_tokens.size(); ++i) {
            const QString piece = m_before[i] + m_out[i] + m_after[i];
            if (piece.isEmpty())
                continue;
            const bool startsWritten = !m_before[i].isEmpty() || m_out[i] != m_tokens[i].text;
            if (!result.isEmpty()) {
                const QChar a = result.back();
                const QChar b = piece.front();
                bool space = (a == u'-' && b == u'-') || (a == u'/' && b == u'*')
                             || sqltext::isOperatorPair(a, b, sqltext::Syntax::Sqlite);
                if (!space && i > 0 && m_tokens[i].kind != TokenKind::Space && gluesTo(m_tokens[i - 1])
                    && gluesTo(m_tokens[i]))
                    space = true;
                if (!space && (startsWritten || endsWritten) && isWordChar(a) && isWordChar(b))
                    space = true;
                if (space)
                    result += u' ';
            }
            result += piece;
            endsWritten = !m_after[i].isEmpty() || m_out[i] != m_tokens[i].text;
        }
        return result;
    }

    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    // "delete * from T" and "DELETE T.* FROM T": SQLite names no columns in a DELETE.
    void dropDeleteStar(int deleteIndex)
    {
        const int first = nextSignificant(deleteIndex);
        if (first < 0)
            return;
        int star = -1;
        if (isOperator(m_tokens[first], "*")) {
            star = first;
        } else if (m_tokens[first].kind == TokenKind::Word || m_tokens[first].kind == TokenKind::QuotedName) {
            const int dot = nextSignificant(first);
            const int afterDot = dot < 0 ? -1 : nextSignificant(dot);
            if (dot >= 0 && isOperator(m_tokens[dot], ".") && afterDot >= 0 && isOperator(m_tokens[afterDot], "*"))
                star = afterDot;
        }
        const int from = star < 0 ? -1 : nextSignificant(star);
        if (from >= 0 && isWord(m_tokens[from], "from"))
            dropWithBlanks(first, star);
    }

    // SELECT [DISTINCT|ALL] TOP n ... becomes SELECT [DISTINCT|ALL] ... LIMIT n, where the LIMIT closes
    // the SELECT that had the TOP: before the ")" of its subquery, before a ";" or at the end, after
    // any ORDER BY. A member of a UNION, INTERSECT or EXCEPT with TOP (the last one too) is wrapped as
    // SELECT * FROM (... LIMIT n), since SQLite allows LIMIT only at the end of a compound, where it
    // would limit the whole compound. An ORDER BY after the last member orders the whole compound, so
    // the last member's wrapping closes before it.
    struct TopLevel {
        int topSelect = -1; // the SELECT token that had TOP n
        QString limit;
        bool compound = false; // a UNION, INTERSECT or EXCEPT came before at this level
        int compoundTail = -1; // the ORDER or LIMIT after the last member of the compound
    };

    void moveTopToLimit()
    {
        std::vector<TopLevel> levels(1);
        for (int i = 0; i < m_tokens.size(); ++i) {
            const Token& token = m_tokens[i];
            TopLevel& level = levels.back();
            if (isOperator(token, "(")) {
                levels.emplace_back();
            } else if (isOperator(token, ")")) {
                if (levels.size() > 1) {
                    closeTop(level, i, false);
                    levels.pop_back();
                }
            } else if (isOperator(token, ";")) {
                closeTop(level, i, false);
                level = TopLevel();
            } else if (isWord(token, "union") || isWord(token, "intersect") || isWord(token, "except")) {
                closeTop(level, i, true);
                level.compound = true;
                level.compoundTail = -1;
            } else if (level.compound && level.compoundTail < 0 && (isWord(token, "order") || isWord(token, "limit"))) {
                level.compoundTail = i;
            } else if (isWord(token, "select")) {
                readTop(level, i);
            }
        }
        while (!levels.empty()) {
            closeTop(levels.back(), int(m_tokens.size()), false);
            levels.pop_back();
        }
    }

    // Takes "TOP n" out of the SELECT at `select`, when it has one, and keeps n for its level.
    void readTop(TopLevel& level, int select)
    {
        int top = nextSignificant(select);
        if (top >= 0 && (isWord(m_tokens[top], "distinct") || isWord(m_tokens[top], "all")))
            top = nextSignificant(top);
        if (top < 0 || !isWord(m_tokens[top], "top"))
            return;
        const int count = nextSignificant(top);
        if (count < 0 || m_tokens[count].kind != TokenKind::Number || !isAllDigits(m_tokens[count].text))
            return;
        const int afterCount = nextSignificant(count);
        if (afterCount >= 0 && isWord(m_tokens[afterCount], "percent")) {
            throw EngineError(QStringLiteral("The statement asks for TOP %1 PERCENT at character %2; only "
                                             "TOP with a number of records can be run.")
                                  .arg(m_tokens[count].text)
                                  .arg(m_tokens[top].position + 1));
        }
        level.topSelect = select;
        level.limit = m_tokens[count].text;
        dropWithBlanks(top, count);
    }

    // Writes the LIMIT of the level's SELECT with TOP, which ends before token `end` (or before the
    // compound's ORDER BY); `member` when a UNION, INTERSECT or EXCEPT follows it.
    void closeTop(TopLevel& level, int end, bool member)
    {
        if (level.topSelect < 0)
            return;
        const bool wrap = member || level.compound;
        if (!member && level.compound && level.compoundTail > level.topSelect)
            end = level.compoundTail;
        const int last = previousSignificant(end);
        if (wrap)
            m_before[level.topSelect] += QStringLiteral("SELECT * FROM (");
        m_after[last] += QStringLiteral(" LIMIT ") + level.limit + (wrap ? QStringLiteral(")") : QString());
        level.topSelect = -1;
        level.limit.clear();
    }

    // "select ...;;" would leave SQLite an empty second statement: keep the first of the trailing
    // semicolons.
    void collapseTrailingSemicolons()
    {
        int i = previousSignificant(int(m_tokens.size()));
        int firstTrailing = -1;
        while (i >= 0 && isOperator(m_tokens[i], ";")) {
            firstTrailing = i;
            i = previousSignificant(i);
        }
        if (firstTrailing < 0)
            return;
        for (int j = firstTrailing + 1; j < m_tokens.size(); ++j) {
            if (isOperator(m_tokens[j], ";"))
                m_out[j].clear();
        }
    }

    QList<Token> m_tokens;
    std::vector<int> m_sig; // the tokens that are not Space
    int m_p = 0;            // the parser's place in m_sig
    QList<QString> m_out;
    QList<QString> m_before;
    QList<QString> m_after;
};

} // namespace

QString translate(const QString& sql)
{
    return Translator(sql).run();
}

// ---------------------------------------------------------------------------------------------------
// LIKE

namespace {

constexpr std::array<unsigned char, 128> makeAsciiTable(bool upper)
{
    std::array<unsigned char, 128> table{};
    for (int c = 0; c < 128; ++c) {
        int mapped = c;
        if (!upper && c >= 'A' && c <= 'Z')
            mapped = c + ('a' - 'A');
        if (upper && c >= 'a' && c <= 'z')
            mapped = c - ('a' - 'A');
        table[c] = static_cast<unsigned char>(mapped);
    }
    return table;
}
constexpr std::array<unsigned char, 128> kAsciiLower = makeAsciiTable(false);
constexpr std::array<unsigned char, 128> kAsciiUpper = makeAsciiTable(true);

// Characters that are not valid UTF-8 stand for themselves as one character each, in a range no
// valid character decodes to (lone surrogates).
constexpr char32_t kInvalidByteBase = 0xDC00;

// The character at `s`, which moves past it.
inline char32_t decodeUtf8(const unsigned char*& s, const unsigned char* end)
{
    const unsigned char lead = *s;
    if (lead < 0x80) {
        ++s;
        return lead;
    }
    int length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    }
    if (length == 0 || end - s < length) {
        ++s;
        return kInvalidByteBase + lead;
    }
    for (int k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80) {
            ++s;
            return kInvalidByteBase + lead;
        }
        c = (c << 6) | (s[k] & 0x3F);
    }
    // Overlong forms (E0 81 81 would read as "A"), UTF-16 surrogates and values past U+10FFFF are not
    // characters: their lead byte counts as one invalid byte, as it does everywhere else.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++s;
        return kInvalidByteBase + lead;
    }
    s += length;
    return c;
}

inline char32_t foldCase(char32_t c)
{
    return c < 0x80 ? kAsciiLower[c] : QChar::toCaseFolded(c);
}

inline char32_t upperCase(char32_t c)
{
    return c < 0x80 ? kAsciiUpper[c] : QChar::toUpper(c);
}

// The ASCII letters that a non-ASCII character folds to: KELVIN SIGN to "k", LATIN SMALL LETTER LONG
// S to "s". For any other ASCII character a byte above 0x7F can never match, so a search for it may
// skip such bytes without decoding them.
inline bool onlyAsciiMatches(char32_t folded)
{
    return folded < 0x80 && folded != u'k' && folded != u's';
}

} // namespace

LikePattern::LikePattern(std::string_view utf8Pattern)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8Pattern.data());
    const auto* end = p + utf8Pattern.size();
    while (p < end) {
        const char32_t c = decodeUtf8(p, end);
        switch (c) {
        case u'*':
            if (m_elements.empty() || m_elements.back().kind != Kind::AnyRun)
                m_elements.push_back({Kind::AnyRun});
            break;
        case u'?':
            m_elements.push_back({Kind::AnyOne});
            break;
        case u'#':
            m_elements.push_back({Kind::Digit});
            break;
        case u'[': {
            const void* found = std::memchr(p, ']', size_t(end - p));
            if (!found) {
                m_elements.push_back({Kind::Literal, false, u'['});
                break;
            }
            const auto* close = static_cast<const unsigned char*>(found);
            Element set{Kind::Set};
            if (p < close && *p == '!') {
                set.negated = true;
                ++p;
            }
            set.firstRange = int(m_ranges.size());
            while (p < close) {
                char32_t low = decodeUtf8(p, close);
                char32_t high = low;
                // A "-" between two characters makes a range; at either end it is itself.
                if (p + 1 < close && *p == '-') {
                    ++p;
                    high = decodeUtf8(p, close);
                    if (high < low)
                        std::swap(low, high);
                }
                m_ranges.push_back({low, high});
            }
            set.rangeCount = int(m_ranges.size()) - set.firstRange;
            p = close + 1;
            if (set.rangeCount == 0 && !set.negated)
                break; // "[]" matches an empty run
            if (set.rangeCount == 1 && !set.negated && m_ranges.back().low == m_ranges.back().high) {
                // "[*]", "[#]", "[x]": the character itself.
                const char32_t literal = m_ranges.back().low;
                m_ranges.pop_back();
                m_elements.push_back({Kind::Literal, false, foldCase(literal)});
                break;
            }
            m_elements.push_back(set);
            break;
        }
        default:
            m_elements.push_back({Kind::Literal, false, foldCase(c)});
            break;
        }
    }
}

bool LikePattern::inSet(const Element& element, char32_t c) const
{
    const char32_t folded = foldCase(c);
    const char32_t upper = upperCase(folded);
    for (int r = element.firstRange; r < element.firstRange + element.rangeCount; ++r) {
        const Range& range = m_ranges[r];
        if ((c >= range.low && c <= range.high) || (folded >= range.low && folded <= range.high)
            || (upper >= range.low && upper <= range.high))
            return true;
    }
    return false;
}

inline bool LikePattern::matchesOne(const Element& element, char32_t c) const
{
    switch (element.kind) {
    case Kind::Literal:
        return foldCase(c) == element.ch;
    case Kind::AnyOne:
        return true;
    case Kind::Digit:
        return c >= u'0' && c <= u'9';
    case Kind::Set:
        return inSet(element, c) != element.negated;
    case Kind::AnyRun:
        break;
    }
    return false;
}

bool LikePattern::matches(std::string_view utf8Text) const
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8Text.data());
    const auto* end = s + utf8Text.size();
    const Element* e = m_elements.data();
    const Element* const eEnd = e + m_elements.size();

    // Each element but "*" matches exactly one character, so on a mismatch it is enough to let the
    // last "*" take one more character and try again from there.
    const Element* starElement = nullptr;
    const unsigned char* starText = nullptr;

    // Moves `s` to the next place where the element after a "*" can match; false when there is none.
    auto seek = [&](const Element* element) {
        if (element->kind == Kind::Literal && element->ch < 0x80) {
            const unsigned char wanted = static_cast<unsigned char>(element->ch);
            const unsigned char other = kAsciiUpper[wanted];
            if (onlyAsciiMatches(element->ch)) {
                while (s < end && *s != wanted && *s != other)
                    ++s;
            } else {
                // "k" and "s" stop at the first byte of any non-ASCII character too, to decode it.
                while (s < end && *s != wanted && *s != other && *s < 0xC0)
                    ++s;
            }
        }
        return s < end;
    };

    for (;;) {
        if (e != eEnd && e->kind == Kind::AnyRun) {
            ++e; // runs of "*" are merged when the pattern is read
            if (e == eEnd)
                return true;
            starElement = e;
            if (!seek(e))
                return false;
            starText = s;
            continue;
        }
        if (s == end)
            return e == eEnd;
        if (e != eEnd) {
            const unsigned char* next = s;
            if (matchesOne(*e, decodeUtf8(next, end))) {
                s = next;
                ++e;
                continue;
            }
        }
        if (!starElement)
            return false;
        s = starText;
        decodeUtf8(s, end);
        if (!seek(starElement))
            return false;
        starText = s;
        e = starElement;
    }
}

size_t characterLength(std::string_view utf8Text, size_t at)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8Text.data());
    const unsigned char* s = begin + at;
    decodeUtf8(s, begin + utf8Text.size());
    return size_t(s - (begin + at));
}

bool likeMatch(const QString& pattern, const QString& text)
{
    const QByteArray utf8Pattern = pattern.toUtf8();
    const QByteArray utf8Text = text.toUtf8();
    return LikePattern(std::string_view(utf8Pattern.constData(), size_t(utf8Pattern.size())))
        .matches(std::string_view(utf8Text.constData(), size_t(utf8Text.size())));
}

} // namespace engine::dialect
