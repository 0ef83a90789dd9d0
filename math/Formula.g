// The formula language of skins: numbers, curves and surfaces written as expressions.
// The builders dispatch on the token codes, so they come from a fixed vocabulary file.
grammar Formula;

options {
    language = C;
    output = AST;
    ASTLabelType = pANTLR3_BASE_TREE;
    tokenVocab = FormulaVocabulary;
}

tokens {
    PARAM;
    NEGATE;
}

formula
    : logicalExpression EOF!
    ;

logicalExpression
    : booleanAndExpression (OR^ booleanAndExpression)*
    ;

booleanAndExpression
    : equalityExpression (AND^ equalityExpression)*
    ;

equalityExpression
    : relationalExpression ((EQUALS | NOTEQUALS)^ relationalExpression)*
    ;

relationalExpression
    : additiveExpression ((LTH | LTEQ | GT | GTEQ)^ additiveExpression)*
    ;

additiveExpression
    : multiplicativeExpression ((PLUS | MINUS)^ multiplicativeExpression)*
    ;

multiplicativeExpression
    : powerExpression ((MULT | DIV | MOD)^ powerExpression)*
    ;

powerExpression
    : unaryExpression (POW^ unaryExpression)*
    ;

unaryExpression
    : NOT^ primaryExpression
    | MINUS primaryExpression -> ^(NEGATE primaryExpression)
    | primaryExpression
    ;

primaryExpression
    : '('! logicalExpression ')'!
    | valueExpression
    ;

valueExpression
    : INTEGER
    | FLOAT
    | DATETIME
    | BOOLEAN
    | STRING
    | functionCall
    | parameterReference
    ;

functionCall
    : IDENT^ '('! (logicalExpression (','! logicalExpression)*)? ')'!
    ;

parameterReference
    : IDENT -> ^(PARAM IDENT)
    ;

// Keywords come before IDENT; the lookahead still reads "order" or "true1" as identifiers.
OR        : '||' | 'or';
AND       : '&&' | 'and';
EQUALS    : '==' | '=';
NOTEQUALS : '!=' | '<>';
LTH       : '<';
LTEQ      : '<=';
GT        : '>';
GTEQ      : '>=';
PLUS      : '+';
MINUS     : '-';
MULT      : '*';
DIV       : '/';
MOD       : '%';
POW       : '^';
NOT       : '!' | 'not';
BOOLEAN   : 'true' | 'false';

INTEGER   : ('0'..'9')+;
FLOAT     : ('0'..'9')* '.' ('0'..'9')+;
DATETIME  : '#' (~'#')* '#';

STRING
    : '\'' (EscapeSequence | ~('\u0000'..'\u001F' | '\\' | '\''))* '\''
    ;

fragment EscapeSequence
    : '\\' ('n' | 'r' | 't' | '\'' | '\\' | UnicodeEscape)
    ;

fragment UnicodeEscape
    : 'u' HexDigit HexDigit HexDigit HexDigit
    ;

fragment HexDigit
    : '0'..'9' | 'a'..'f' | 'A'..'F'
    ;

IDENT
    : ('$' | 'a'..'z' | 'A'..'Z' | '_') ('$' | '.' | '0'..'9' | 'a'..'z' | 'A'..'Z' | '[' | ']' | '_')*
    ;

// The punctuation keeps the codes of the fixed vocabulary, where the tool would number it itself.
T__31 : '(';
T__32 : ')';
T__33 : ',';

WS
    : (' ' | '\t' | '\n' | '\u000C' | '\r') { $channel = 99; }
    ;
