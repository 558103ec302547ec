<?xml version="1.0" encoding="UTF-8"?>
<!-- Plain-text report of a comparison report XML ("comparison-export"): the title, the
     sources, the statistics per pair and, for text files, the shown lines with their role
     letter, 1-based number and a change mark; for pictures, their sizes and side files, the
     pixel counts per pair and the difference pictures with PSNR and MSE; for folders, the
     differing files and the items of one side only. UTF-8, LF line ends. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:strip-space elements="*"/>

  <xsl:variable name="nl" select="'&#10;'"/>
  <xsl:variable name="three-way" select="count(/comparison-export/content-info/ancestor) &gt; 0"/>

  <xsl:template match="/">
    <xsl:apply-templates select="comparison-export"/>
  </xsl:template>

  <xsl:template match="comparison-export[@object-type = 'folder']">
    <xsl:choose>
      <xsl:when test="@title != ''"><xsl:value-of select="@title"/></xsl:when>
      <xsl:otherwise>Folder comparison</xsl:otherwise>
    </xsl:choose>
    <xsl:value-of select="$nl"/>
    <xsl:for-each select="metadata/left | metadata/ancestor | metadata/right">
      <xsl:if test="url/@url">
        <xsl:value-of select="name()"/>
        <xsl:text>: </xsl:text>
        <xsl:value-of select="url/@url"/>
        <xsl:value-of select="$nl"/>
      </xsl:if>
    </xsl:for-each>
    <xsl:apply-templates select="details//item[@visible = 'yes']" mode="folder"/>
  </xsl:template>

  <!-- One line per differing file pair and per top-most item of one side only, in the forms
       "Files <left>/<path> and <right>/<path> differ" and "Only in <base>[/<folder>]: <name>";
       three-way comparisons add the ancestor to the pair ("Files <ancestor>/<path>, ..."). -->
  <xsl:template match="item" mode="folder">
    <xsl:variable name="path">
      <xsl:for-each select="ancestor-or-self::item">
        <xsl:if test="position() &gt; 1">/</xsl:if>
        <xsl:value-of select="(left | right | ancestor)[@filename][1]/@filename"/>
      </xsl:for-each>
    </xsl:variable>
    <xsl:variable name="parent" select="parent::item"/>
    <xsl:variable name="folder">
      <xsl:for-each select="ancestor::item">
        <xsl:text>/</xsl:text>
        <xsl:value-of select="(left | right | ancestor)[@filename][1]/@filename"/>
      </xsl:for-each>
    </xsl:variable>
    <xsl:variable name="name" select="(left | right | ancestor)[@filename][1]/@filename"/>
    <xsl:variable name="sides" select="left[@filename] | right[@filename] | ancestor[@filename]"/>
    <xsl:variable name="all-sides" select="left | right | ancestor"/>
    <xsl:choose>
      <!-- Present everywhere: a file pair that differs. -->
      <xsl:when test="count($sides) = count($all-sides)">
        <xsl:if test="not($sides[@is-folder = 'yes']) and $sides[@status and @status != 'ignored']">
          <xsl:text>Files </xsl:text>
          <xsl:for-each select="ancestor | left | right">
            <xsl:if test="position() &gt; 1">
              <xsl:choose>
                <xsl:when test="position() = last()"> and </xsl:when>
                <xsl:otherwise>, </xsl:otherwise>
              </xsl:choose>
            </xsl:if>
            <xsl:variable name="role" select="name()"/>
            <xsl:value-of select="/comparison-export/metadata/*[name() = $role]/url/@url"/>
            <xsl:text>/</xsl:text>
            <xsl:value-of select="$path"/>
          </xsl:for-each>
          <xsl:text> differ</xsl:text>
          <xsl:value-of select="$nl"/>
        </xsl:if>
      </xsl:when>
      <!-- Missing somewhere: named once, at the top-most level its sides stop agreeing. -->
      <xsl:when test="not($parent) or count($parent/left[@filename] | $parent/right[@filename] | $parent/ancestor[@filename]) = count($parent/left | $parent/right | $parent/ancestor)">
        <xsl:for-each select="$sides">
          <xsl:variable name="role" select="name()"/>
          <xsl:text>Only in </xsl:text>
          <xsl:value-of select="/comparison-export/metadata/*[name() = $role]/url/@url"/>
          <xsl:value-of select="$folder"/>
          <xsl:text>: </xsl:text>
          <xsl:value-of select="$name"/>
          <xsl:value-of select="$nl"/>
        </xsl:for-each>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="comparison-export">
    <xsl:choose>
      <xsl:when test="@title != ''"><xsl:value-of select="@title"/></xsl:when>
      <xsl:when test="@object-type = 'image-file'">Image comparison</xsl:when>
      <xsl:otherwise>Text comparison</xsl:otherwise>
    </xsl:choose>
    <xsl:value-of select="$nl"/>
    <xsl:apply-templates select="content-info/*"/>
    <xsl:choose>
      <xsl:when test="@object-type = 'image-file'">
        <xsl:apply-templates select="details/source" mode="image"/>
        <xsl:apply-templates select="statistics/all/pair" mode="image"/>
        <xsl:apply-templates select="details/pair" mode="image"/>
      </xsl:when>
      <xsl:otherwise><xsl:apply-templates select="statistics/all/pair"/></xsl:otherwise>
    </xsl:choose>
    <xsl:if test="@object-type = 'text-file'">
      <xsl:apply-templates select="details/line"/>
    </xsl:if>
  </xsl:template>

  <!-- One line per source: "left: <name> (<encoding>, <n> lines)" ("1 line"). -->
  <xsl:template match="content-info/*">
    <xsl:variable name="role" select="name()"/>
    <xsl:variable name="described" select="/comparison-export/metadata/*[name() = $role]"/>
    <xsl:value-of select="$role"/>
    <xsl:text>: </xsl:text>
    <xsl:call-template name="base-name">
      <xsl:with-param name="path">
        <xsl:choose>
          <xsl:when test="$described/@title != ''"><xsl:value-of select="$described/@title"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$described/url/@url"/></xsl:otherwise>
        </xsl:choose>
      </xsl:with-param>
    </xsl:call-template>
    <xsl:text> (</xsl:text>
    <xsl:value-of select="@encoding"/>
    <xsl:if test="@lines-count">
      <xsl:text>, </xsl:text>
      <xsl:value-of select="@lines-count"/>
      <xsl:text> line</xsl:text>
      <xsl:if test="@lines-count != 1">s</xsl:if>
    </xsl:if>
    <xsl:if test="error/@code != 0">
      <xsl:text>, error </xsl:text>
      <xsl:value-of select="error/@code"/>
    </xsl:if>
    <xsl:text>)</xsl:text>
    <xsl:value-of select="$nl"/>
  </xsl:template>

  <!-- "left: <name> (<width> x <height>, picture <file>)"; role numbers 0 ancestor, 1 left,
       2 right, 3 result. -->
  <xsl:template match="source" mode="image">
    <xsl:variable name="role">
      <xsl:choose>
        <xsl:when test="@role = 0">ancestor</xsl:when>
        <xsl:when test="@role = 1">left</xsl:when>
        <xsl:when test="@role = 2">right</xsl:when>
        <xsl:otherwise>result</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="described" select="/comparison-export/metadata/*[name() = $role]"/>
    <xsl:value-of select="$role"/>
    <xsl:text>: </xsl:text>
    <xsl:call-template name="base-name">
      <xsl:with-param name="path">
        <xsl:choose>
          <xsl:when test="$described/@title != ''"><xsl:value-of select="$described/@title"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$described/url/@url"/></xsl:otherwise>
        </xsl:choose>
      </xsl:with-param>
    </xsl:call-template>
    <xsl:text> (</xsl:text>
    <xsl:choose>
      <xsl:when test="size"><xsl:value-of select="size/@x"/> x <xsl:value-of select="size/@y"/></xsl:when>
      <xsl:otherwise>no picture</xsl:otherwise>
    </xsl:choose>
    <xsl:if test="state/@code != 0">
      <xsl:text>, error </xsl:text>
      <xsl:value-of select="state/@code"/>
    </xsl:if>
    <xsl:if test="@src">
      <xsl:text>, picture </xsl:text>
      <xsl:value-of select="@src"/>
    </xsl:if>
    <xsl:text>)</xsl:text>
    <xsl:value-of select="$nl"/>
  </xsl:template>

  <!-- "Pixels: changed 2, similar 0, unchanged 44998 (roles 1,2)". -->
  <xsl:template match="pair" mode="image">
    <xsl:variable name="pixels" select="granularity[@type = 'pixels']"/>
    <xsl:text>Pixels: changed </xsl:text>
    <xsl:value-of select="number(concat('0', $pixels/@changed))"/>
    <xsl:text>, similar </xsl:text>
    <xsl:value-of select="number(concat('0', $pixels/@similar))"/>
    <xsl:text>, unchanged </xsl:text>
    <xsl:value-of select="number(concat('0', $pixels/@unchanged))"/>
    <xsl:text> (roles </xsl:text>
    <xsl:value-of select="@roles"/>
    <xsl:text>)</xsl:text>
    <xsl:value-of select="$nl"/>
  </xsl:template>

  <!-- "Differences of roles 1,2: <file>, PSNR <p>, MSE <m>". -->
  <xsl:template match="details/pair" mode="image">
    <xsl:text>Differences of roles </xsl:text>
    <xsl:value-of select="@roles"/>
    <xsl:text>: </xsl:text>
    <xsl:choose>
      <xsl:when test="@preview"><xsl:value-of select="@preview"/></xsl:when>
      <xsl:otherwise>no picture</xsl:otherwise>
    </xsl:choose>
    <xsl:if test="@psnr">
      <xsl:text>, PSNR </xsl:text>
      <xsl:value-of select="@psnr"/>
      <xsl:text>, MSE </xsl:text>
      <xsl:value-of select="@mse"/>
    </xsl:if>
    <xsl:value-of select="$nl"/>
  </xsl:template>

  <xsl:template match="pair">
    <xsl:call-template name="counters">
      <xsl:with-param name="label" select="'Blocks'"/>
      <xsl:with-param name="g" select="granularity[@type = 'blocks']"/>
      <xsl:with-param name="roles" select="@roles"/>
    </xsl:call-template>
    <xsl:call-template name="counters">
      <xsl:with-param name="label" select="'Lines'"/>
      <xsl:with-param name="g" select="granularity[@type = 'lines']"/>
      <xsl:with-param name="roles" select="@roles"/>
    </xsl:call-template>
  </xsl:template>

  <!-- "Blocks: changed 1, inserted 0, ... (roles 1,2)"; a missing counter reads 0. -->
  <xsl:template name="counters">
    <xsl:param name="label"/>
    <xsl:param name="g"/>
    <xsl:param name="roles"/>
    <xsl:value-of select="$label"/>
    <xsl:text>: changed </xsl:text>
    <xsl:value-of select="number(concat('0', $g/@changed))"/>
    <xsl:text>, inserted </xsl:text>
    <xsl:value-of select="number(concat('0', $g/@inserted))"/>
    <xsl:text>, deleted </xsl:text>
    <xsl:value-of select="number(concat('0', $g/@deleted))"/>
    <xsl:text>, unchanged </xsl:text>
    <xsl:value-of select="number(concat('0', $g/@unchanged))"/>
    <xsl:text>, ignored </xsl:text>
    <xsl:value-of select="number(concat('0', $g/@ignored))"/>
    <xsl:if test="$three-way and $label = 'Blocks'">
      <xsl:text>, conflicts </xsl:text>
      <xsl:value-of
          select="number(concat('0', /comparison-export/statistics/all/granularity[@type = 'blocks']/@conflict))"/>
    </xsl:if>
    <xsl:text> (roles </xsl:text>
    <xsl:value-of select="$roles"/>
    <xsl:text>)</xsl:text>
    <xsl:value-of select="$nl"/>
  </xsl:template>

  <xsl:template match="line[@skipped]">
    <xsl:if test="@conflict-start = 'yes'">&lt;&lt;&lt;&lt; conflict<xsl:value-of select="$nl"/></xsl:if>
    <xsl:text>... </xsl:text>
    <xsl:value-of select="@skipped"/>
    <xsl:text> lines skipped ...</xsl:text>
    <xsl:value-of select="$nl"/>
    <xsl:if test="@conflict-last = 'yes'">&gt;&gt;&gt;&gt; end of conflict<xsl:value-of select="$nl"/></xsl:if>
  </xsl:template>

  <xsl:template match="line">
    <xsl:if test="@conflict-start = 'yes'">&lt;&lt;&lt;&lt; conflict<xsl:value-of select="$nl"/></xsl:if>
    <xsl:apply-templates select="source[not(@empty = 'yes')]"/>
    <xsl:if test="@conflict-last = 'yes'">&gt;&gt;&gt;&gt; end of conflict<xsl:value-of select="$nl"/></xsl:if>
  </xsl:template>

  <xsl:template match="source">
    <xsl:choose>
      <xsl:when test="@role = 0 and $three-way">A</xsl:when>
      <xsl:when test="@role = 2">R</xsl:when>
      <xsl:otherwise>L</xsl:otherwise>
    </xsl:choose>
    <!-- Right-aligned on six columns; longer numbers are written whole. -->
    <xsl:variable name="number" select="string(@line_number + 1)"/>
    <xsl:value-of select="substring('      ', string-length($number) + 1)"/>
    <xsl:value-of select="$number"/>
    <xsl:text> </xsl:text>
    <xsl:choose>
      <xsl:when test="contains(@class, 'C')">!</xsl:when>
      <xsl:when test="contains(@class, 'A')">+</xsl:when>
      <xsl:when test="contains(@class, 'R')">-</xsl:when>
      <xsl:when test="contains(@class, 'I')">~</xsl:when>
      <xsl:otherwise><xsl:text> </xsl:text></xsl:otherwise>
    </xsl:choose>
    <xsl:text> </xsl:text>
    <xsl:apply-templates select="span/node()"/>
    <xsl:value-of select="$nl"/>
  </xsl:template>

  <xsl:template match="span/text()"><xsl:value-of select="."/></xsl:template>
  <xsl:template match="s"><xsl:text> </xsl:text></xsl:template>
  <xsl:template match="t">
    <xsl:value-of select="substring('                                                                ', 1, @width)"/>
  </xsl:template>
  <xsl:template match="cc">&lt;<xsl:value-of select="@name"/>&gt;</xsl:template>
  <xsl:template match="span/*" priority="-1"/>

  <xsl:template name="base-name">
    <xsl:param name="path"/>
    <xsl:choose>
      <xsl:when test="contains($path, '/')">
        <xsl:call-template name="base-name">
          <xsl:with-param name="path" select="substring-after($path, '/')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$path"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="*"/>
</xsl:stylesheet>
