#!/usr/bin/python3
"""Writes the font subsystem's built-in tables as C++ include files:

  glyph_list.inc      glyph names and their Unicode values (fontTools' AGL)
  encoding_tables.inc the six simple-font encodings (reportlab's tables, the
                      Mac OS Roman additions, the WinAnsi notes, the
                      Type 1 / CFF expert encoding)
  std_widths.inc      advance widths of the 14 standard fonts

Widths: reportlab's core-14 metrics for the glyphs it lists; the Central
European additions of the Latin fonts from the metric-compatible URW AFMs of
fonts-urw-base35 (checked to agree with reportlab wherever both list a
glyph). Run with the Debian python3 (fonttools, reportlab):

  /usr/bin/python3 tools/fontdata/make_font_tables.py src/fonts/tables
"""
import importlib
import os
import re
import sys

from fontTools import agl

URW = '/usr/share/fonts/type1/urw-base35'

# Glyph names the built-in list carries (one-character names are added below).
GLYPH_NAMES = [
    'AE', 'AEacute', 'AEsmall', 'Aacute', 'Aacutesmall', 'Abreve', 'Acircumflex', 'Acircumflexsmall',
    'Acute', 'Acutesmall', 'Adieresis', 'Adieresissmall', 'Agrave', 'Agravesmall', 'Alpha', 'Alphatonos',
    'Amacron', 'Aogonek', 'Aring', 'Aringacute', 'Aringsmall', 'Asmall', 'Atilde', 'Atildesmall', 'Beta',
    'Brevesmall', 'Bsmall', 'Cacute', 'Caron', 'Caronsmall', 'Ccaron', 'Ccedilla', 'Ccedillasmall',
    'Ccircumflex', 'Cdotaccent', 'Cedillasmall', 'Chi', 'Circumflexsmall', 'Csmall', 'Dcaron', 'Dcroat',
    'Delta', 'Dieresis', 'DieresisAcute', 'DieresisGrave', 'Dieresissmall', 'Dotaccentsmall', 'Dsmall',
    'Eacute', 'Eacutesmall', 'Ebreve', 'Ecaron', 'Ecircumflex', 'Ecircumflexsmall', 'Edieresis',
    'Edieresissmall', 'Edotaccent', 'Egrave', 'Egravesmall', 'Emacron', 'Eng', 'Eogonek', 'Epsilon',
    'Epsilontonos', 'Esmall', 'Eta', 'Etatonos', 'Eth', 'Ethsmall', 'Euro', 'Fsmall', 'Gamma', 'Gbreve',
    'Gcaron', 'Gcircumflex', 'Gcommaaccent', 'Gdotaccent', 'Grave', 'Gravesmall', 'Gsmall', 'H18533',
    'H18543', 'H18551', 'H22073', 'Hbar', 'Hcircumflex', 'Hsmall', 'Hungarumlaut', 'Hungarumlautsmall', 'IJ',
    'Iacute', 'Iacutesmall', 'Ibreve', 'Icircumflex', 'Icircumflexsmall', 'Idieresis', 'Idieresissmall',
    'Idotaccent', 'Ifraktur', 'Igrave', 'Igravesmall', 'Imacron', 'Iogonek', 'Iota', 'Iotadieresis',
    'Iotatonos', 'Ismall', 'Itilde', 'Jcircumflex', 'Jsmall', 'Kappa', 'Kcommaaccent', 'Ksmall', 'LL',
    'Lacute', 'Lambda', 'Lcaron', 'Lcommaaccent', 'Ldot', 'Lslash', 'Lslashsmall', 'Lsmall', 'Macron',
    'Macronsmall', 'Msmall', 'Mu', 'Nacute', 'Ncaron', 'Ncommaaccent', 'Nsmall', 'Ntilde', 'Ntildesmall',
    'Nu', 'OE', 'OEsmall', 'Oacute', 'Oacutesmall', 'Obreve', 'Ocircumflex', 'Ocircumflexsmall', 'Odieresis',
    'Odieresissmall', 'Ogoneksmall', 'Ograve', 'Ogravesmall', 'Ohorn', 'Ohungarumlaut', 'Omacron', 'Omega',
    'Omegatonos', 'Omicron', 'Omicrontonos', 'Oslash', 'Oslashacute', 'Oslashsmall', 'Osmall', 'Otilde',
    'Otildesmall', 'Phi', 'Pi', 'Psi', 'Psmall', 'Qsmall', 'Racute', 'Rcaron', 'Rcommaaccent', 'Rfraktur',
    'Rho', 'Ringsmall', 'Rsmall', 'SF010000', 'SF020000', 'SF030000', 'SF040000', 'SF050000', 'SF060000',
    'SF070000', 'SF080000', 'SF090000', 'SF100000', 'SF110000', 'SF190000', 'SF200000', 'SF210000',
    'SF220000', 'SF230000', 'SF240000', 'SF250000', 'SF260000', 'SF270000', 'SF280000', 'SF360000',
    'SF370000', 'SF380000', 'SF390000', 'SF400000', 'SF410000', 'SF420000', 'SF430000', 'SF440000',
    'SF450000', 'SF460000', 'SF470000', 'SF480000', 'SF490000', 'SF500000', 'SF510000', 'SF520000',
    'SF530000', 'SF540000', 'Sacute', 'Scaron', 'Scaronsmall', 'Scedilla', 'Scircumflex', 'Scommaaccent',
    'Sigma', 'Ssmall', 'Tau', 'Tbar', 'Tcaron', 'Tcommaaccent', 'Theta', 'Thorn', 'Thornsmall', 'Tildesmall',
    'Tsmall', 'Uacute', 'Uacutesmall', 'Ubreve', 'Ucircumflex', 'Ucircumflexsmall', 'Udieresis',
    'Udieresissmall', 'Ugrave', 'Ugravesmall', 'Uhorn', 'Uhungarumlaut', 'Umacron', 'Uogonek', 'Upsilon',
    'Upsilon1', 'Upsilondieresis', 'Upsilontonos', 'Uring', 'Usmall', 'Utilde', 'Vsmall', 'Wacute',
    'Wcircumflex', 'Wdieresis', 'Wgrave', 'Wsmall', 'Xi', 'Xsmall', 'Yacute', 'Yacutesmall', 'Ycircumflex',
    'Ydieresis', 'Ydieresissmall', 'Ygrave', 'Ysmall', 'Zacute', 'Zcaron', 'Zcaronsmall', 'Zdotaccent',
    'Zeta', 'Zsmall', 'aacute', 'abreve', 'acircumflex', 'acute', 'acutecomb', 'adieresis', 'ae', 'aeacute',
    'afii00208', 'afii10017', 'afii10018', 'afii10019', 'afii10020', 'afii10021', 'afii10022', 'afii10023',
    'afii10024', 'afii10025', 'afii10026', 'afii10027', 'afii10028', 'afii10029', 'afii10030', 'afii10031',
    'afii10032', 'afii10033', 'afii10034', 'afii10035', 'afii10036', 'afii10037', 'afii10038', 'afii10039',
    'afii10040', 'afii10041', 'afii10042', 'afii10043', 'afii10044', 'afii10045', 'afii10046', 'afii10047',
    'afii10048', 'afii10049', 'afii10050', 'afii10051', 'afii10052', 'afii10053', 'afii10054', 'afii10055',
    'afii10056', 'afii10057', 'afii10058', 'afii10059', 'afii10060', 'afii10061', 'afii10062', 'afii10063',
    'afii10064', 'afii10065', 'afii10066', 'afii10067', 'afii10068', 'afii10069', 'afii10070', 'afii10071',
    'afii10072', 'afii10073', 'afii10074', 'afii10075', 'afii10076', 'afii10077', 'afii10078', 'afii10079',
    'afii10080', 'afii10081', 'afii10082', 'afii10083', 'afii10084', 'afii10085', 'afii10086', 'afii10087',
    'afii10088', 'afii10089', 'afii10090', 'afii10091', 'afii10092', 'afii10093', 'afii10094', 'afii10095',
    'afii10096', 'afii10097', 'afii10098', 'afii10099', 'afii10100', 'afii10101', 'afii10102', 'afii10103',
    'afii10104', 'afii10105', 'afii10106', 'afii10107', 'afii10108', 'afii10109', 'afii10110', 'afii10145',
    'afii10146', 'afii10147', 'afii10148', 'afii10192', 'afii10193', 'afii10194', 'afii10195', 'afii10196',
    'afii10831', 'afii10832', 'afii10846', 'afii299', 'afii300', 'afii301', 'afii57381', 'afii57388',
    'afii57392', 'afii57393', 'afii57394', 'afii57395', 'afii57396', 'afii57397', 'afii57398', 'afii57399',
    'afii57400', 'afii57401', 'afii57403', 'afii57407', 'afii57409', 'afii57410', 'afii57411', 'afii57412',
    'afii57413', 'afii57414', 'afii57415', 'afii57416', 'afii57417', 'afii57418', 'afii57419', 'afii57420',
    'afii57421', 'afii57422', 'afii57423', 'afii57424', 'afii57425', 'afii57426', 'afii57427', 'afii57428',
    'afii57429', 'afii57430', 'afii57431', 'afii57432', 'afii57433', 'afii57434', 'afii57440', 'afii57441',
    'afii57442', 'afii57443', 'afii57444', 'afii57445', 'afii57446', 'afii57448', 'afii57449', 'afii57450',
    'afii57451', 'afii57452', 'afii57453', 'afii57454', 'afii57455', 'afii57456', 'afii57457', 'afii57458',
    'afii57470', 'afii57505', 'afii57506', 'afii57507', 'afii57508', 'afii57509', 'afii57511', 'afii57512',
    'afii57513', 'afii57514', 'afii57519', 'afii57534', 'afii57636', 'afii57645', 'afii57658', 'afii57664',
    'afii57665', 'afii57666', 'afii57667', 'afii57668', 'afii57669', 'afii57670', 'afii57671', 'afii57672',
    'afii57673', 'afii57674', 'afii57675', 'afii57676', 'afii57677', 'afii57678', 'afii57679', 'afii57680',
    'afii57681', 'afii57682', 'afii57683', 'afii57684', 'afii57685', 'afii57686', 'afii57687', 'afii57688',
    'afii57689', 'afii57690', 'afii57694', 'afii57695', 'afii57700', 'afii57705', 'afii57716', 'afii57717',
    'afii57718', 'afii57723', 'afii57793', 'afii57794', 'afii57795', 'afii57796', 'afii57797', 'afii57798',
    'afii57799', 'afii57800', 'afii57801', 'afii57802', 'afii57803', 'afii57804', 'afii57806', 'afii57807',
    'afii57839', 'afii57841', 'afii57842', 'afii57929', 'afii61248', 'afii61289', 'afii61352', 'afii61573',
    'afii61574', 'afii61575', 'afii61664', 'afii63167', 'afii64937', 'agrave', 'aleph', 'alpha',
    'alphatonos', 'amacron', 'ampersand', 'ampersandsmall', 'angle', 'angleleft', 'angleright', 'anoteleia',
    'aogonek', 'approxequal', 'aring', 'aringacute', 'arrowboth', 'arrowdblboth', 'arrowdbldown',
    'arrowdblleft', 'arrowdblright', 'arrowdblup', 'arrowdown', 'arrowhorizex', 'arrowleft', 'arrowright',
    'arrowup', 'arrowupdn', 'arrowupdnbse', 'arrowvertex', 'asciicircum', 'asciitilde', 'asterisk',
    'asteriskmath', 'asuperior', 'at', 'atilde', 'backslash', 'bar', 'beta', 'block', 'braceex', 'braceleft',
    'braceleftbt', 'braceleftmid', 'bracelefttp', 'braceright', 'bracerightbt', 'bracerightmid',
    'bracerighttp', 'bracketleft', 'bracketleftbt', 'bracketleftex', 'bracketlefttp', 'bracketright',
    'bracketrightbt', 'bracketrightex', 'bracketrighttp', 'breve', 'brokenbar', 'bsuperior', 'bullet',
    'cacute', 'caron', 'carriagereturn', 'ccaron', 'ccedilla', 'ccircumflex', 'cdotaccent', 'cedilla',
    'cent', 'centinferior', 'centoldstyle', 'centsuperior', 'chi', 'circle', 'circlemultiply', 'circleplus',
    'circumflex', 'club', 'colon', 'colonmonetary', 'comma', 'commaaccent', 'commainferior', 'commasuperior',
    'congruent', 'copyright', 'copyrightsans', 'copyrightserif', 'currency', 'cyrBreve', 'cyrFlex',
    'cyrbreve', 'cyrflex', 'dagger', 'daggerdbl', 'dblGrave', 'dblgrave', 'dcaron', 'dcroat', 'degree',
    'delta', 'diamond', 'dieresis', 'dieresisacute', 'dieresisgrave', 'dieresistonos', 'divide', 'dkshade',
    'dnblock', 'dollar', 'dollarinferior', 'dollaroldstyle', 'dollarsuperior', 'dong', 'dotaccent',
    'dotbelowcomb', 'dotlessi', 'dotlessj', 'dotmath', 'dsuperior', 'eacute', 'ebreve', 'ecaron',
    'ecircumflex', 'edieresis', 'edotaccent', 'egrave', 'eight', 'eightinferior', 'eightoldstyle',
    'eightsuperior', 'element', 'ellipsis', 'emacron', 'emdash', 'emptyset', 'endash', 'eng', 'eogonek',
    'epsilon', 'epsilontonos', 'equal', 'equivalence', 'estimated', 'esuperior', 'eta', 'etatonos', 'eth',
    'exclam', 'exclamdbl', 'exclamdown', 'exclamdownsmall', 'exclamleft', 'exclamsmall', 'existential',
    'female', 'ff', 'ffi', 'ffl', 'fi', 'figuredash', 'filledbox', 'filledrect', 'five', 'fiveeighths',
    'fiveinferior', 'fiveoldstyle', 'fivesuperior', 'fl', 'florin', 'four', 'fourinferior', 'fouroldstyle',
    'foursuperior', 'fraction', 'franc', 'gamma', 'gbreve', 'gcaron', 'gcircumflex', 'gcommaaccent',
    'gdotaccent', 'germandbls', 'gradient', 'grave', 'gravecomb', 'greater', 'greaterequal', 'guillemotleft',
    'guillemotright', 'guilsinglleft', 'guilsinglright', 'hbar', 'hcircumflex', 'heart', 'hookabovecomb',
    'house', 'hungarumlaut', 'hyphen', 'hypheninferior', 'hyphensuperior', 'iacute', 'ibreve', 'icircumflex',
    'idieresis', 'igrave', 'ij', 'imacron', 'infinity', 'integral', 'integralbt', 'integralex', 'integraltp',
    'intersection', 'invbullet', 'invcircle', 'invsmileface', 'iogonek', 'iota', 'iotadieresis',
    'iotadieresistonos', 'iotatonos', 'isuperior', 'itilde', 'jcircumflex', 'kappa', 'kcommaaccent',
    'kgreenlandic', 'lacute', 'lambda', 'lcaron', 'lcommaaccent', 'ldot', 'less', 'lessequal', 'lfblock',
    'lira', 'll', 'logicaland', 'logicalnot', 'logicalor', 'longs', 'lozenge', 'lslash', 'lsuperior',
    'ltshade', 'macron', 'male', 'minus', 'minute', 'msuperior', 'mu', 'multiply', 'musicalnote',
    'musicalnotedbl', 'nacute', 'napostrophe', 'nbspace', 'ncaron', 'ncommaaccent', 'nine', 'nineinferior',
    'nineoldstyle', 'ninesuperior', 'nonbreakingspace', 'notelement', 'notequal', 'notsubset', 'nsuperior',
    'ntilde', 'nu', 'numbersign', 'oacute', 'obreve', 'ocircumflex', 'odieresis', 'oe', 'ogonek', 'ograve',
    'ohorn', 'ohungarumlaut', 'omacron', 'omega', 'omega1', 'omegatonos', 'omicron', 'omicrontonos', 'one',
    'onedotenleader', 'oneeighth', 'onefitted', 'onehalf', 'oneinferior', 'oneoldstyle', 'onequarter',
    'onesuperior', 'onethird', 'openbullet', 'ordfeminine', 'ordmasculine', 'orthogonal', 'oslash',
    'oslashacute', 'osuperior', 'otilde', 'paragraph', 'parenleft', 'parenleftbt', 'parenleftex',
    'parenleftinferior', 'parenleftsuperior', 'parenlefttp', 'parenright', 'parenrightbt', 'parenrightex',
    'parenrightinferior', 'parenrightsuperior', 'parenrighttp', 'partialdiff', 'percent', 'period',
    'periodcentered', 'periodinferior', 'periodsuperior', 'perpendicular', 'perthousand', 'peseta', 'phi',
    'phi1', 'pi', 'plus', 'plusminus', 'prescription', 'product', 'propersubset', 'propersuperset',
    'proportional', 'psi', 'question', 'questiondown', 'questiondownsmall', 'questionsmall', 'quotedbl',
    'quotedblbase', 'quotedblleft', 'quotedblright', 'quoteleft', 'quotereversed', 'quoteright',
    'quotesinglbase', 'quotesingle', 'racute', 'radical', 'radicalex', 'rcaron', 'rcommaaccent',
    'reflexsubset', 'reflexsuperset', 'registered', 'registersans', 'registerserif', 'revlogicalnot', 'rho',
    'ring', 'rsuperior', 'rtblock', 'rupiah', 'sacute', 'scaron', 'scedilla', 'scircumflex', 'scommaaccent',
    'second', 'section', 'semicolon', 'seven', 'seveneighths', 'seveninferior', 'sevenoldstyle',
    'sevensuperior', 'shade', 'sigma', 'sigma1', 'similar', 'six', 'sixinferior', 'sixoldstyle',
    'sixsuperior', 'slash', 'smileface', 'space', 'spade', 'ssuperior', 'sterling', 'suchthat', 'summation',
    'sun', 'tau', 'tbar', 'tcaron', 'tcommaaccent', 'therefore', 'theta', 'theta1', 'thorn', 'three',
    'threeeighths', 'threeinferior', 'threeoldstyle', 'threequarters', 'threequartersemdash',
    'threesuperior', 'tilde', 'tildecomb', 'tonos', 'trademark', 'trademarksans', 'trademarkserif',
    'triagdn', 'triaglf', 'triagrt', 'triagup', 'tsuperior', 'two', 'twodotenleader', 'twoinferior',
    'twooldstyle', 'twosuperior', 'twothirds', 'uacute', 'ubreve', 'ucircumflex', 'udieresis', 'ugrave',
    'uhorn', 'uhungarumlaut', 'umacron', 'underscore', 'underscoredbl', 'union', 'universal', 'uogonek',
    'upblock', 'upsilon', 'upsilondieresis', 'upsilondieresistonos', 'upsilontonos', 'uring', 'utilde',
    'wacute', 'wcircumflex', 'wdieresis', 'weierstrass', 'wgrave', 'xi', 'yacute', 'ycircumflex',
    'ydieresis', 'yen', 'ygrave', 'zacute', 'zcaron', 'zdotaccent', 'zero', 'zeroinferior', 'zerooldstyle',
    'zerosuperior', 'zeta',
]

# Record order of the standard fonts: (name, reportlab module, URW AFM).
STD_FONTS = [
    ('Courier', 'courier', 'NimbusMonoPS-Regular'),
    ('Courier-Bold', 'courierbold', 'NimbusMonoPS-Bold'),
    ('Courier-BoldOblique', 'courierboldoblique', 'NimbusMonoPS-BoldItalic'),
    ('Courier-Oblique', 'courieroblique', 'NimbusMonoPS-Italic'),
    ('Helvetica', 'helvetica', 'NimbusSans-Regular'),
    ('Helvetica-Bold', 'helveticabold', 'NimbusSans-Bold'),
    ('Helvetica-BoldOblique', 'helveticaboldoblique', 'NimbusSans-BoldItalic'),
    ('Helvetica-Oblique', 'helveticaoblique', 'NimbusSans-Italic'),
    ('Symbol', 'symbol', 'StandardSymbolsPS'),
    ('Times-Roman', 'timesroman', 'NimbusRoman-Regular'),
    ('Times-Bold', 'timesbold', 'NimbusRoman-Bold'),
    ('Times-BoldItalic', 'timesbolditalic', 'NimbusRoman-BoldItalic'),
    ('Times-Italic', 'timesitalic', 'NimbusRoman-Italic'),
    ('ZapfDingbats', 'zapfdingbats', 'D050000L'),
]

# The Central European glyphs of the core Latin fonts beyond reportlab's set.
LATIN_EXTRA = '''
Abreve Amacron Aogonek Cacute Ccaron Dcaron Dcroat Delta Ecaron Edotaccent Emacron Eogonek
Gbreve Gcommaaccent Idotaccent Imacron Iogonek Kcommaaccent Lacute Lcaron Lcommaaccent Nacute
Ncaron Ncommaaccent Ohungarumlaut Omacron Racute Rcaron Rcommaaccent Sacute Scedilla Scommaaccent
Tcaron Tcommaaccent Uhungarumlaut Umacron Uogonek Uring Zacute Zdotaccent
abreve amacron aogonek cacute ccaron dcaron dcroat ecaron edotaccent emacron eogonek gbreve
gcommaaccent imacron iogonek kcommaaccent lacute lcaron lcommaaccent nacute ncaron ncommaaccent
ohungarumlaut omacron racute rcaron rcommaaccent sacute scedilla scommaaccent tcaron tcommaaccent
uhungarumlaut umacron uogonek uring zacute zdotaccent
commaaccent greaterequal lessequal lozenge notequal partialdiff radical summation
'''.split()

# The expert encoding of Type 1 and CFF fonts, as (first code, names...) runs.
EXPERT_RUNS = [
    (32, 'space exclamsmall Hungarumlautsmall'),
    (36, 'dollaroldstyle dollarsuperior ampersandsmall Acutesmall parenleftsuperior parenrightsuperior '
         'twodotenleader onedotenleader comma hyphen period fraction zerooldstyle oneoldstyle twooldstyle '
         'threeoldstyle fouroldstyle fiveoldstyle sixoldstyle sevenoldstyle eightoldstyle nineoldstyle colon '
         'semicolon commasuperior threequartersemdash periodsuperior questionsmall'),
    (65, 'asuperior bsuperior centsuperior dsuperior esuperior'),
    (73, 'isuperior'),
    (76, 'lsuperior msuperior nsuperior osuperior'),
    (82, 'rsuperior ssuperior tsuperior'),
    (86, 'ff fi fl ffi ffl parenleftinferior'),
    (93, 'parenrightinferior Circumflexsmall hyphensuperior Gravesmall Asmall Bsmall Csmall Dsmall Esmall '
         'Fsmall Gsmall Hsmall Ismall Jsmall Ksmall Lsmall Msmall Nsmall Osmall Psmall Qsmall Rsmall Ssmall '
         'Tsmall Usmall Vsmall Wsmall Xsmall Ysmall Zsmall colonmonetary onefitted rupiah Tildesmall'),
    (161, 'exclamdownsmall centoldstyle Lslashsmall'),
    (166, 'Scaronsmall Zcaronsmall Dieresissmall Brevesmall Caronsmall'),
    (172, 'Dotaccentsmall'),
    (175, 'Macronsmall'),
    (178, 'figuredash hypheninferior'),
    (182, 'Ogoneksmall Ringsmall Cedillasmall'),
    (188, 'onequarter onehalf threequarters questiondownsmall oneeighth threeeighths fiveeighths '
          'seveneighths onethird twothirds'),
    (200, 'zerosuperior onesuperior twosuperior threesuperior foursuperior fivesuperior sixsuperior '
          'sevensuperior eightsuperior ninesuperior zeroinferior oneinferior twoinferior threeinferior '
          'fourinferior fiveinferior sixinferior seveninferior eightinferior nineinferior centinferior '
          'dollarinferior periodinferior commainferior Agravesmall Aacutesmall Acircumflexsmall Atildesmall '
          'Adieresissmall Aringsmall AEsmall Ccedillasmall Egravesmall Eacutesmall Ecircumflexsmall '
          'Edieresissmall Igravesmall Iacutesmall Icircumflexsmall Idieresissmall Ethsmall Ntildesmall '
          'Ogravesmall Oacutesmall Ocircumflexsmall Otildesmall Odieresissmall OEsmall Oslashsmall '
          'Ugravesmall Uacutesmall Ucircumflexsmall Udieresissmall Yacutesmall Thornsmall Ydieresissmall'),
]

MAC_ROMAN_ADDITIONS = {173: 'notequal', 176: 'infinity', 178: 'lessequal', 179: 'greaterequal',
                       182: 'partialdiff', 183: 'summation', 184: 'product', 185: 'pi', 186: 'integral',
                       189: 'Omega', 195: 'radical', 197: 'approxequal', 198: 'Delta', 215: 'lozenge',
                       240: 'apple'}


def fail(msg):
    sys.exit('make_font_tables: ' + msg)


def reportlab_encoding(name):
    m = importlib.import_module('reportlab.pdfbase._fontdata_enc_' + name)
    table = [v for k, v in vars(m).items() if not k.startswith('_')][0]
    return [n if n else None for n in table]


def urw_widths(afm):
    widths = {}
    with open(os.path.join(URW, afm + '.afm'), encoding='latin-1') as f:
        for line in f:
            m = re.match(r'C -?\d+ ; WX (\d+) ; N (\S+) ;', line)
            if m:
                widths[m.group(2)] = int(m.group(1))
    return widths


def glyph_list():
    entries = [(chr(c), c) for c in range(0x21, 0x7F) if chr(c) != '[']
    for n in GLYPH_NAMES:
        values = agl.LEGACY_AGL2UV.get(n)
        if values:  # names the list does not know are left out
            entries.append((n, values[0]))
    entries.sort(key=lambda e: e[0].encode())
    return entries


def encodings():
    tables = {}
    tables['Standard'] = reportlab_encoding('standard')
    mac = reportlab_encoding('macroman')
    for code, n in MAC_ROMAN_ADDITIONS.items():
        if mac[code]:
            fail('Mac Roman code %d already defined' % code)
        mac[code] = n
    tables['MacRoman'] = mac
    win = reportlab_encoding('winansi')
    for code in (127, 129, 141, 143, 144, 157):
        win[code] = 'bullet'
    win[160] = 'space'
    win[173] = 'hyphen'
    tables['WinAnsi'] = win
    tables['MacExpert'] = reportlab_encoding('macexpert')
    expert = [None] * 256
    for first, names in EXPERT_RUNS:
        for i, n in enumerate(names.split()):
            expert[first + i] = n
    tables['Expert'] = expert
    sym = reportlab_encoding('symbol')
    if sym[160] == 'Euro':
        sym[160] = None
    tables['Symbol'] = sym
    counts = {k: sum(1 for n in t if n) for k, t in tables.items()}
    want = {'Standard': 149, 'MacRoman': 223, 'WinAnsi': 224, 'MacExpert': 165, 'Expert': 165, 'Symbol': 188}
    if counts != want:
        fail('encoding sizes %r' % counts)
    if set(n for n in expert if n) != set(n for n in tables['MacExpert'] if n):
        fail('the expert encodings do not share their glyphs')
    return tables


def std_widths():
    fonts = []
    for name, rl, afm in STD_FONTS:
        ref = importlib.import_module('reportlab.pdfbase._fontdata_widths_' + rl).widths
        urw = urw_widths(afm)
        widths = dict(ref)
        if name not in ('Symbol', 'ZapfDingbats'):
            for n in LATIN_EXTRA:
                if n == 'commaaccent':  # not drawn in the URW fonts: the accent's own core width
                    widths[n] = 600 if name.startswith('Courier') else 250
                    continue
                if n not in urw:
                    fail('%s lacks %s' % (afm, n))
                widths[n] = urw[n]
            # Shared glyphs must agree, or the URW additions are not the core metrics.
            diff = [n for n in ref if n in urw and urw[n] != ref[n]]
            if diff:
                print('%s: URW differs from reportlab for %s' % (afm, diff), file=sys.stderr)
            if name == 'Helvetica-Bold':
                widths['dbldaggerumlaut'] = 556
        fonts.append((name, sorted(widths.items(), key=lambda e: e[0].encode())))
    return fonts


def c_string(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def main():
    if len(sys.argv) != 2:
        fail('usage: make_font_tables.py OUTDIR')
    out = sys.argv[1]
    head = '// Made by tools/fontdata/make_font_tables.py; do not edit.\n'
    with open(os.path.join(out, 'glyph_list.inc'), 'w') as f:
        f.write(head)
        for n, v in glyph_list():
            f.write('{0x%04X, %s},\n' % (v, c_string(n)))
    with open(os.path.join(out, 'encoding_tables.inc'), 'w') as f:
        f.write(head)
        for key, table in encodings().items():
            f.write('EncodingTable %sEncodingTable = {\n' % (key[0].lower() + key[1:]))
            for row in range(0, 256, 8):
                f.write('    ' + ' '.join((c_string(n) if n else 'nullptr') + ',' for n in table[row:row + 8]) + '\n')
            f.write('};\n')
    with open(os.path.join(out, 'std_widths.inc'), 'w') as f:
        f.write(head)
        for i, (name, widths) in enumerate(std_widths()):
            f.write('// %s: %d glyphs\n' % (name, len(widths)))
            f.write('StdWidthEntry kWidths%d[] = {\n' % i)
            for n, w in widths:
                f.write('    {%s, %d, nullptr},\n' % (c_string(n), w))
            f.write('};\n')


if __name__ == '__main__':
    main()
